/*
 * Walks tables and pages depth first, parent before parts.
 */
#include "recognition/document_model.h"

namespace data {

void Table::accept(visitor::IVisitor& v) {
  v.visit(*this);
  lines.accept(v);
  texts.accept(v);
  columns.accept(v);
  rows.accept(v);
}

// Free lines and texts reach the visitor before any table's contents.
void Page::accept(visitor::IVisitor& v) {
  v.visit(*this);
  lines.accept(v);
  texts.accept(v);
  tables.accept(v);
}

}  // namespace data
