#pragma once
// TObject, TPersistent and TComponent: the owner of a component deletes it; a component
// deleted first leaves its owner's list. Name and Tag as the forms use them.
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

  std::string Name;   // ASCII
  intptr_t Tag = 0;

protected:
  bool destroying_ = false;

private:
  TComponent* owner_ = nullptr;            // not owned
  std::vector<TComponent*> components_;    // owned
};

}  // namespace vcl
