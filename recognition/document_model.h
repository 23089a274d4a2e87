#pragma once
// A visitor-based model of a recognised document: pages of tables, free texts and
// lines; tables of rows, columns, texts and lines; rows of cells; cells of texts; and
// a view table over it. The main window holds one empty document and one empty view;
// the working table is Data_Table / View_Table.
#include <memory>
#include <string>
#include <vector>

namespace data {
class Document; class Pages; class Page; class Lines; class Line; class Texts; class Text;
class Tables; class Table; class Columns; class Column; class Rows; class Row; class Cells; class Cell;
}  // namespace data
namespace view {
class Table; class ViewRows; class ViewRow; class ViewCell; class ViewText;
}  // namespace view

namespace visitor {

// One visit per element class; the defaults do nothing.
class IVisitor {
public:
  virtual ~IVisitor() = default;
  virtual void visit(data::Document&) {}
  virtual void visit(data::Pages&) {}
  virtual void visit(data::Page&) {}
  virtual void visit(data::Lines&) {}
  virtual void visit(data::Line&) {}
  virtual void visit(data::Texts&) {}
  virtual void visit(data::Text&) {}
  virtual void visit(data::Tables&) {}
  virtual void visit(data::Table&) {}
  virtual void visit(data::Columns&) {}
  virtual void visit(data::Column&) {}
  virtual void visit(data::Rows&) {}
  virtual void visit(data::Row&) {}
  virtual void visit(data::Cells&) {}
  virtual void visit(data::Cell&) {}
  virtual void visit(view::Table&) {}
  virtual void visit(view::ViewRows&) {}
  virtual void visit(view::ViewRow&) {}
};

// A visitable object: accept lets the visitor visit the element, then its parts in order.
class IElement {
public:
  virtual ~IElement() = default;
  virtual void accept(IVisitor& v) = 0;
};

}  // namespace visitor

namespace common {

// An owning vector of T*: clear deletes every element.
template <class T>
class VectorPtr {
public:
  VectorPtr() = default;
  ~VectorPtr() { clear(); }
  VectorPtr(const VectorPtr&) = delete;
  VectorPtr& operator=(const VectorPtr&) = delete;

  T* add(std::unique_ptr<T> item) { items_.push_back(std::move(item)); return items_.back().get(); }
  void clear() { items_.clear(); }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  T* operator[](std::size_t i) const { return items_[i].get(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

private:
  std::vector<std::unique_ptr<T>> items_;
};

}  // namespace common

namespace data {

// A collection part: visits itself, then every element in order.
template <class T, class Self>
class Collection : public common::VectorPtr<T>, public visitor::IElement {
public:
  void accept(visitor::IVisitor& v) override {
    v.visit(static_cast<Self&>(*this));
    for (const auto& item : *this) item->accept(v);
  }
};

class Text : public visitor::IElement {
public:
  std::u16string text;
  void accept(visitor::IVisitor& v) override { v.visit(*this); }
};
class Line : public visitor::IElement {
public:
  void accept(visitor::IVisitor& v) override { v.visit(*this); }
};
class Column : public visitor::IElement {
public:
  void accept(visitor::IVisitor& v) override { v.visit(*this); }
};

class Texts : public Collection<Text, Texts> {};
class Lines : public Collection<Line, Lines> {};
class Columns : public Collection<Column, Columns> {};

class Cell : public visitor::IElement {
public:
  Texts texts;
  void accept(visitor::IVisitor& v) override { v.visit(*this); texts.accept(v); }
};
class Cells : public Collection<Cell, Cells> {};

class Row : public visitor::IElement {
public:
  Cells cells;
  void accept(visitor::IVisitor& v) override { v.visit(*this); cells.accept(v); }
};
class Rows : public Collection<Row, Rows> {};

class Table : public visitor::IElement {
public:
  Lines lines;
  Texts texts;
  Columns columns;
  Rows rows;
  void accept(visitor::IVisitor& v) override;
};
class Tables : public Collection<Table, Tables> {};

class Page : public visitor::IElement {
public:
  Lines lines;
  Texts texts;
  Tables tables;
  void accept(visitor::IVisitor& v) override;
};
class Pages : public Collection<Page, Pages> {};

class Document : public visitor::IElement {
public:
  std::u16string name;
  Pages pages;
  void accept(visitor::IVisitor& v) override { v.visit(*this); pages.accept(v); }
};

}  // namespace data

namespace view {

// The document's texts a view text shows (not owned).
class ViewText {
public:
  std::u16string text;
  std::vector<data::Text*> texts;  // not owned
};

class ViewCell {
public:
  std::u16string text;
  std::vector<data::Text*> texts;  // not owned
  std::vector<data::Cell*> cells;  // not owned
};

class ViewRow : public visitor::IElement {
public:
  std::vector<data::Row*> rows;  // not owned
  common::VectorPtr<ViewCell> cells;
  void accept(visitor::IVisitor& v) override { v.visit(*this); }
};

class ViewRows : public data::Collection<ViewRow, ViewRows> {};

class Table : public visitor::IElement {
public:
  ViewRows rows;
  int value = 0;
  void accept(visitor::IVisitor& v) override { v.visit(*this); rows.accept(v); }
};

}  // namespace view
