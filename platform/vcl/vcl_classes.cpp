/*
 * Keeps the ownership tree of components and builds string list operations on a few primitives. An
 * owner deletes its components, and a second, mutual list of notification links lets components
 * that merely point at each other drop the pointer in time. Loading runs down the tree to set a
 * flag and back up to call Loaded, children before owner. The string list methods reach the lines
 * only through the virtual primitives, so they also work on lists kept in a widget, and bulk
 * changes sit inside a nested update count.
 */
#include "platform/vcl/vcl_classes.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <strings.h>

#include "platform/win/atomic_file.h"
#include "platform/win/path.h"

namespace vcl {

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

// Runs after the derived destructors, so a receiver of Notification can compare the pointer but no
// longer use the derived class.
TComponent::~TComponent() {
  destroying_ = true;
  // The others learn of the end first; their lists lose this component either way.
  std::vector<TComponent*> notified;
  // Swapped out first: a receiver that calls RemoveFreeNotification from its Notification then
  // cannot disturb the loop below.
  notified.swap(free_notifies_);
  for (TComponent* other : notified) {
    auto& list = other->free_notifies_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    other->Notification(this, TOperation::opRemove);
  }
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

// Links both sides, each at most once, so repeated requests still give a single notification. Null
// and the component itself are ignored.
void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  if (std::find(free_notifies_.begin(), free_notifies_.end(), component) == free_notifies_.end())
    free_notifies_.push_back(component);
  auto& theirs = component->free_notifies_;
  if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  free_notifies_.erase(std::remove(free_notifies_.begin(), free_notifies_.end(), component), free_notifies_.end());
  auto& theirs = component->free_notifies_;
  theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::BeginLoading() {
  loading_ = true;
  for (TComponent* c : components_) c->BeginLoading();
}

void TComponent::EndLoading() {
  // A Loaded may create components; they were never loading and are skipped.
  const std::vector<TComponent*> owned = components_;
  // Runs over a copy because an insertion into components_ could invalidate the iteration.
  for (TComponent* c : owned)
    if (c->loading_) c->EndLoading();
  if (loading_) Loaded();
  // Cleared here too, for an override of Loaded that does not call the inherited one.
  loading_ = false;
}

// Of several equal names the one inserted first is found.
TComponent* TComponent::FindComponent(std::string_view name) const {
  for (TComponent* c : components_) {
    if (c->Name.size() == name.size() && strncasecmp(c->Name.data(), name.data(), name.size()) == 0) return c;
  }
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (component->owner_ == this) return;
  if (component->owner_) component->owner_->RemoveComponent(component);
  components_.push_back(component);
  component->owner_ = this;
}

// Only unlinks; the component lives on without an owner. One that is not in the list is ignored.
void TComponent::RemoveComponent(TComponent* component) {
  auto it = std::find(components_.begin(), components_.end(), component);
  if (it == components_.end()) return;
  components_.erase(it);
  component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
  // Each deletion removes the component from the list, so take from the end.
  while (!components_.empty()) {
    // Unlinked before the delete, so its destructor does not call back into this list. The loop
    // looks at the list afresh each round, so a destructor may delete siblings as well.
    TComponent* last = components_.back();
    components_.pop_back();
    last->owner_ = nullptr;
    delete last;
  }
}

// --- TStrings ------------------------------------------------------------------------
TObject* TStrings::Objects(int) const { return nullptr; }
void TStrings::SetObject(int, TObject*) {}

int TStrings::Add(std::string_view text, TObject* object) {
  const int index = Count();
  Insert(index, text, object);
  return index;
}

void TStrings::AddStrings(const TStrings& other) {
  // Added to itself the list would grow as fast as the loop advances and never end.
  if (&other == this) return;
  BeginUpdate();
  for (int i = 0; i < other.Count(); ++i) Add(other.Strings(i), other.Objects(i));
  EndUpdate();
}

void TStrings::Assign(const TStrings& other) {
  // Clear would empty the source as well.
  if (&other == this) return;
  BeginUpdate();
  Clear();
  AddStrings(other);
  EndUpdate();
}

bool TStrings::same_text(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  if (CaseSensitive) return a == b;
  return strncasecmp(a.data(), b.data(), a.size()) == 0;
}

int TStrings::IndexOf(std::string_view text) const {
  for (int i = 0; i < Count(); ++i)
    if (same_text(Strings(i), text)) return i;
  return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (Objects(i) == object) return i;
  return -1;
}

// Lines "a" and "b" give "a\r\nb\r\n"; an empty list gives an empty string, one empty line gives
// "\r\n".
std::string TStrings::Text() const {
  std::string out;
  for (int i = 0; i < Count(); ++i) {
    out += Strings(i);
    out += "\r\n";
  }
  return out;
}

// "a\r\n\r\nb" gives "a", "" and "b". A break at the very end starts no further line, so what Text
// returns reads back as the same lines.
void TStrings::SetText(std::string_view text) {
  BeginUpdate();
  Clear();
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      Add(text.substr(start));
      break;
    }
    Add(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  EndUpdate();
}

// Splits at the first '=', so "a=b=c" has the value "b=c" for "a". A missing name and an empty
// value both return an empty string.
std::string TStrings::Values(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string line = Strings(i);
    const size_t eq = line.find('=');
    if (eq != std::string::npos && same_text(std::string_view(line).substr(0, eq), name)) return line.substr(eq + 1);
  }
  return {};
}

// Replaces the first line of that name, including the spelling of the name, or appends one. An
// empty value keeps the line as "name=".
void TStrings::SetValue(std::string_view name, std::string_view value) {
  const std::string line = std::string(name) + "=" + std::string(value);
  for (int i = 0; i < Count(); ++i) {
    const std::string old = Strings(i);
    const size_t eq = old.find('=');
    if (eq != std::string::npos && same_text(std::string_view(old).substr(0, eq), name)) {
      SetString(i, line);
      return;
    }
  }
  Add(line);
}

// Calls nest: SetUpdateState runs only when the count leaves zero and when it returns there. A
// surplus EndUpdate does nothing.
void TStrings::BeginUpdate() {
  if (update_count_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
  if (update_count_ > 0 && --update_count_ == 0) SetUpdateState(false);
}

// The lines are replaced only after the whole file was read, so a failure leaves the list as it
// was. An empty file loads as an empty list.
Kv_Status TStrings::LoadFromFile(std::string_view cp1250_path) {
  std::ifstream in(win::posix_path(cp1250_path), std::ios::binary);
  if (!in) return {Kv_Status_Kind::not_found, std::string(cp1250_path)};
  std::ostringstream all;
  all << in.rdbuf();
  if (in.bad()) return {Kv_Status_Kind::io_error, std::string(cp1250_path)};
  SetText(all.str());
  return {};
}

// The commit is reached only when opening and writing both succeeded; the first error is returned.
Kv_Status TStrings::SaveToFile(std::string_view cp1250_path) const {
  win::Atomic_File out;
  if (auto st = out.open(cp1250_path); !st) return st;
  if (auto st = out.write(Text()); !st) return st;
  return out.commit();
}

}  // namespace vcl
