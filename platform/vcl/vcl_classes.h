#pragma once
// TObject, TPersistent and TComponent: the owner of a component deletes it; a component
// deleted first leaves its owner's list. Name and Tag as the forms use them. A component
// that keeps a pointer to another asks to be told of its end (FreeNotification); the
// request goes both ways, so whichever dies first leaves the other nothing dangling.
// Forms built in code bracket their building with BeginLoading/EndLoading: Loaded then
// runs once for every component, as after reading a form resource.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace vcl
