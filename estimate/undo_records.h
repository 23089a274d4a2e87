#pragma once
// Undo records of the estimate model. The changing operations take an optional undo
// list; no caller in this program passes one, and a list given anyway drops what it is
// handed. The records carry no data and do nothing.
#include <memory>

class Undo_Item {
public:
  virtual ~Undo_Item() = default;
  virtual void undo() {}
  virtual void redo() {}
};

class Undo_Node_Add_Item : public Undo_Item {
public:
  explicit Undo_Node_Add_Item(int mode) : mode(mode) {}
  int mode;  // 1 first child, 2 last child, 3 before, 4 after
};
class Undo_Node_Move_Item : public Undo_Item {};
class Undo_Node_Change_Unit : public Undo_Item {};
class Undo_Node_Del_Item : public Undo_Item {};

class Stack_Entry : public Undo_Item {
public:
  virtual void begin() {}
  virtual void end() {}
  virtual void cancel() {}
  virtual void clear() {}
};
class Mor_Undo_Entry : public Stack_Entry {};
class Undo_Prct_Dostawcy : public Mor_Undo_Entry {};

class Undo_List {
public:
  // Takes the record and drops it: the estimate model keeps no history here.
  void add(std::unique_ptr<Undo_Item> record) { record.reset(); }
};

inline void undo_list_add(Undo_List* list, std::unique_ptr<Undo_Item> record) {
  if (list) list->add(std::move(record));
}
