/*
 * Builds a small document by hand and records, one letter per visit, the order in which accept
 * walks it. Containers own their elements: add takes a unique_ptr and hands back a raw pointer,
 * through which the test fills the next level down.
 */
#include "recognition/document_model.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Records the order of the visits.
struct Trace : visitor::IVisitor {
  std::string seen;
  void visit(data::Document&) override { seen += "D"; }
  void visit(data::Pages&) override { seen += "["; }
  void visit(data::Page&) override { seen += "P"; }
  void visit(data::Lines&) override { seen += "l"; }
  void visit(data::Line&) override { seen += "-"; }
  void visit(data::Texts&) override { seen += "t"; }
  void visit(data::Text& t) override { seen += t.text == u"x" ? "x" : "?"; }
  void visit(data::Tables&) override { seen += "b"; }
  void visit(data::Table&) override { seen += "T"; }
  void visit(data::Columns&) override { seen += "c"; }
  void visit(data::Rows&) override { seen += "r"; }
  void visit(data::Row&) override { seen += "R"; }
  void visit(data::Cells&) override { seen += "e"; }
  void visit(data::Cell&) override { seen += "C"; }
  void visit(view::Table&) override { seen += "V"; }
  void visit(view::ViewRows&) override { seen += "v"; }
  void visit(view::ViewRow&) override { seen += "W"; }
};

TEST(DocumentModel, VisitsEachElementThenItsPartsInOrder) {
  data::Document doc;
  Trace empty;
  doc.accept(empty);
  EXPECT_EQ(empty.seen, "D[");

  data::Page* page = doc.pages.add(std::make_unique<data::Page>());
  page->lines.add(std::make_unique<data::Line>());
  data::Table* table = page->tables.add(std::make_unique<data::Table>());
  data::Row* row = table->rows.add(std::make_unique<data::Row>());
  data::Cell* cell = row->cells.add(std::make_unique<data::Cell>());
  cell->texts.add(std::make_unique<data::Text>())->text = u"x";
  Trace trace;
  doc.accept(trace);
  // The l, t and c after T appear although the table was given no lines, texts or columns: a
  // container is visited even when it is empty, and these three come before the rows.
  EXPECT_EQ(trace.seen, "D[Pl-tbTltcrReCtx");

  view::Table view;
  EXPECT_EQ(view.value, 0);
  auto* vrow = view.rows.add(std::make_unique<view::ViewRow>());
  // The walk below ends at W, so the cells of an observed data row are not visited. doc owns that
  // row and is declared before view, so it outlives it.
  vrow->rows.push_back(row);  // observed, not owned
  Trace vtrace;
  view.accept(vtrace);
  EXPECT_EQ(vtrace.seen, "VvW");
}

}  // namespace
