#pragma once
// TObject, TPersistent and TComponent: the owner of a component deletes it; a component
// deleted first leaves its owner's list. Name and Tag as the forms use them. A component
// that keeps a pointer to another asks to be told of its end (FreeNotification); the
// request goes both ways, so whichever dies first leaves the other nothing dangling.
// Forms built in code bracket their building with BeginLoading/EndLoading: Loaded then
// runs once for every component, as after reading a form resource. TStrings: the list of
// lines every string list of the layer shares (TStringList, a memo's Lines, the items of
// a combo or list box).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kv_status.h"
#include "platform/vcl/vcl_types.h"

namespace vcl {

class TObject {
public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
};

class TPersistent : public TObject {};

enum class TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  TComponent* GetOwner() const { return owner_; }
  int ComponentCount() const { return int(components_.size()); }
  TComponent* Components(int index) const { return components_.at(size_t(index)); }
  // The owned component of that name (ASCII, case-insensitive), or null.
  TComponent* FindComponent(std::string_view name) const;
  // Takes component over from its present owner (InsertComponent / RemoveComponent).
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  // Deletes every owned component, last first.
  void DestroyComponents();
  bool IsDestroying() const { return destroying_; }

  // component's destruction is told to this one through Notification(component, opRemove).
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  // True between BeginLoading and EndLoading (csLoading).
  bool Loading() const { return loading_; }
  // Marks this component and everything it owns as being loaded.
  void BeginLoading();
  // Ends loading: Loaded for the owned components (theirs first), then for this one.
  void EndLoading();

  std::string Name;   // ASCII
  intptr_t Tag = 0;

protected:
  virtual void Notification(TComponent* component, TOperation operation) {
    (void)component;
    (void)operation;
  }
  // After loading; the inherited version ends the loading state.
  virtual void Loaded() { loading_ = false; }
  bool destroying_ = false;

private:
  TComponent* owner_ = nullptr;            // not owned
  std::vector<TComponent*> components_;    // owned
  std::vector<TComponent*> free_notifies_; // not owned: told of each other's end
  bool loading_ = false;
};

// An ordered list of Windows-1250 lines with an object pointer each. A subclass keeps
// the lines where it likes (its own vector, a widget) and answers the primitives; the
// rest is built on them. Index out of range: Strings reads "", Objects null, SetString,
// SetObject and Delete do nothing, Insert clamps.
class TStrings : public TPersistent {
public:
  // --- the primitives ----------------------------------------------------------------
  virtual int Count() const = 0;
  virtual std::string Strings(int index) const = 0;
  virtual void SetString(int index, std::string_view text) = 0;
  virtual TObject* Objects(int index) const;
  virtual void SetObject(int index, TObject* object);
  virtual void Insert(int index, std::string_view text, TObject* object = nullptr) = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;

  // --- built on them -------------------------------------------------------------------
  // Appends; returns the new line's index.
  virtual int Add(std::string_view text, TObject* object = nullptr);
  void AddStrings(const TStrings& other);
  // Replaces the lines (and objects) by other's.
  void Assign(const TStrings& other);
  // Exact match, case-insensitive (ASCII) unless CaseSensitive; -1 when missing.
  virtual int IndexOf(std::string_view text) const;
  int IndexOfObject(const TObject* object) const;
  // Lines each followed by "\r\n"; setting splits at CR LF, LF or CR.
  virtual std::string Text() const;
  virtual void SetText(std::string_view text);
  // name=value lines.
  std::string Values(std::string_view name) const;
  void SetValue(std::string_view name, std::string_view value);
  // Between BeginUpdate and the matching EndUpdate a list with a view repaints once.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return update_count_ > 0; }

  [[nodiscard]] Kv_Status LoadFromFile(std::string_view cp1250_path);
  [[nodiscard]] Kv_Status SaveToFile(std::string_view cp1250_path) const;

  bool CaseSensitive = false;

protected:
  // Called when updating starts (true) and ends (false).
  virtual void SetUpdateState(bool) {}
  bool same_text(std::string_view a, std::string_view b) const;

private:
  int update_count_ = 0;
};

}  // namespace vcl
