#pragma once
// Shared by the PDF tests: fixtures, a loaded document and its page objects.
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/pdf_nodes.h"
#include "pdf/pdf_to_xml.h"
#include "pdf/pdf_tree.h"
#include "support/temp_dir.h"

namespace pdf_test {

inline std::string fixture(const std::string& name) {
  return (test_support::source_dir() / "tests" / "pdf" / "fixtures" / name).string();
}

// A loader whose pictures go to a temporary folder of its own.
struct Loaded {
  test_support::Temp_Dir dir;
  KV::PdfToXml loader;
  bool ok = false;

  explicit Loaded(const std::string& fixture_name) {
    loader.picture_folder = dir.path().string() + "/";
    ok = loader.open(fixture(fixture_name));
  }
  Pdf_Tree& doc() { return *loader.document(); }
};

// The objects of one kind hanging directly under page n.
template <class T>
std::vector<T*> objects(Pdf_Tree& doc, int page, Pdf_Kind kind) {
  std::vector<T*> out;
  Pdf_Page* p = doc.page(page);
  if (!p) return out;
  for (Smp_Node* n = p->first_child(); n; n = n->next()) {
    auto* node = static_cast<Pdf_Node*>(n);
    if (node->get_type() == kind) out.push_back(static_cast<T*>(node));
  }
  return out;
}

inline const Pdf_String* find_word(Pdf_Tree& doc, int page, const std::string& cp1250_text) {
  for (Pdf_String* w : objects<Pdf_String>(doc, page, pdf_kind_string))
    if (w->get_text() == cp1250_text) return w;
  return nullptr;
}

}  // namespace pdf_test
