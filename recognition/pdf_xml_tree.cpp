#include "recognition/pdf_xml_tree.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <exception>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "kv/kvtxlib/xml_reader.h"
#include "kv/kvtxlib/xml_tree.h"
#include "recognition/pdf_xml_messages.h"
#include "recognition/stable_merge_sort.h"

namespace {

// The name table of the format; the index is the id.
enum Name_Id : int {
  N_PDF2XML = 0, N_PAGE = 1, N_TEXT = 2, N_X = 3, N_Y = 4, N_WIDTH = 5, N_HEIGHT = 6,
  N_PAGES = 7, N_LINE = 8, N_X1 = 9, N_Y1 = 10, N_X2 = 11, N_Y2 = 12, N_ID = 13, N_STR = 14,
};
const char* const name_table[] = {"pdf2xml", "page", "text", "x", "y", "width", "height", "pages",
                                  "line", "x1", "y1", "x2", "y2", "id", "str"};
constexpr int name_count = static_cast<int>(sizeof name_table / sizeof name_table[0]);

constexpr double TABLE_GAP = 15.0;   // a vertical gap between ruling lines that ends a table
constexpr double COORD_LIMIT = 1.0e7; // coordinates beyond this are no PDF points
constexpr int MAX_NESTING = 64;      // text elements inside text elements
// The layout passes compare lines with lines and runs with lines, so their work grows
// with the square of a page's elements; a printed page holds far fewer than this.
constexpr size_t MAX_PAGE_ELEMENTS = 50000;

// Numeric attributes: a missing one reads as 0; one that is present but no finite,
// plausible number makes the file unreadable.
struct Attribute_Reader {
  bool bad = false;

  double number(const Xml_Tree_Node& e, int id) {
    if (e.attr(id) == nullptr) return 0.0;
    const double v = e.attr_double(id, std::nan(""));
    if (!std::isfinite(v) || std::fabs(v) > COORD_LIMIT) {
      bad = true;
      return 0.0;
    }
    return v;
  }
  int integer(const Xml_Tree_Node& e, int id) {
    if (e.attr(id) == nullptr) return 0;
    const int v = e.attr_int(id, INT_MIN);
    if (v == INT_MIN) bad = true;
    return v == INT_MIN ? 0 : v;
  }
};

// A child element of a page with the values the layout order and the reader use.
struct Layout_Element {
  const Xml_Tree_Node* node = nullptr;
  int tag = -1;
  double x = 0, y = 0, width = 0, height = 0;  // text
  int id = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;      // line
};

// Lines by y1 then x1; texts by line (y apart by more than half the smaller height),
// then x, then id; otherwise by name id. Not a strict weak ordering: sort only with
// stable_merge_sort.
int compare_layout_elements(const Layout_Element& a, const Layout_Element& b) {
  if (a.tag == N_LINE && b.tag == N_LINE) {
    if (a.y1 != b.y1) return a.y1 < b.y1 ? -1 : 1;
    if (a.x1 != b.x1) return a.x1 < b.x1 ? -1 : 1;
    return 0;
  }
  if (a.tag == N_TEXT && b.tag == N_TEXT) {
    if (std::fabs(a.y - b.y) > 0.5 * std::min(a.height, b.height)) return a.y < b.y ? -1 : 1;
    if (a.x != b.x) return a.x < b.x ? -1 : 1;
    if (a.id != b.id) return a.id < b.id ? -1 : 1;
    return 0;
  }
  if (a.tag != b.tag) return a.tag < b.tag ? -1 : 1;
  return 0;
}

}  // namespace

// One load: the working state lives here for its duration.
class Pdf_Xml_Loader {
public:
  explicit Pdf_Xml_Loader(Pdf_Xml_Tree& tree) : tree_(tree) {}

  // Builds a page below the root node from a child of the document element, as the
  // reader hands it over; the children of a document that is no pdf2xml are passed by.
  // After the first unreadable value no more pages are built (unreadable).
  void take_child(const Xml_Tree_Node& child) {
    const Xml_Tree_Node* document = child.parent();
    if (document == nullptr || document->tag() != N_PDF2XML || child.tag() != N_PAGE) return;
    if (cancelled || unreadable) return;
    try {
      if (!build_page(child)) unreadable = true;
    } catch (const std::bad_alloc&) {
      unreadable = true;
    }
  }

  bool cancelled = false;
  bool unreadable = false;

private:
  std::optional<std::vector<Layout_Element>> sorted_children(const Xml_Tree_Node& parent) {
    std::vector<Layout_Element> items;
    for (const Xml_Tree_Node* e = parent.first_child(); e; e = e->next()) {
      Layout_Element item;
      item.node = e;
      item.tag = e->tag();
      if (item.tag == N_TEXT) {
        item.x = numbers_.number(*e, N_X);
        item.y = numbers_.number(*e, N_Y);
        item.width = numbers_.number(*e, N_WIDTH);
        item.height = numbers_.number(*e, N_HEIGHT);
        item.id = numbers_.integer(*e, N_ID);
      } else if (item.tag == N_LINE) {
        item.x1 = numbers_.number(*e, N_X1);
        item.y1 = numbers_.number(*e, N_Y1);
        item.x2 = numbers_.number(*e, N_X2);
        item.y2 = numbers_.number(*e, N_Y2);
      }
      items.push_back(item);
      if (items.size() > MAX_PAGE_ELEMENTS) return std::nullopt;
    }
    if (numbers_.bad) return std::nullopt;
    stable_merge_sort(items, compare_layout_elements);
    return items;
  }

  bool build_page(const Xml_Tree_Node& element) {
    previous_x_ = 0;
    previous_y_ = 0;
    if (tree_.progress && tree_.progress()) {
      cancelled = true;
      return true;
    }
    const double width = numbers_.number(element, N_WIDTH);
    const double height = numbers_.number(element, N_HEIGHT);
    auto children = sorted_children(element);
    if (!children || numbers_.bad) return false;
    fit_marker_lines(*children, height);

    current_run_ = nullptr;
    running_bottom_ = 0;
    page_ = tree_.root_node()->add_child(std::make_unique<Page_Node>(width, height));
    make_tables(*children);
    merge_close_tables();
    attach_lines(*children);
    return place_words(*children, 0);
  }

  // The user's column markers run the whole page height. Each is cut to the first and
  // last horizontal rule it crosses, so that page titles and footers above and below the
  // rules stay outside the table as they do under printed rules; where no marker stands
  // at an end of the rules, a line there closes the outer cells. Markers that cross no
  // rule are kept whole.
  static void fit_marker_lines(std::vector<Layout_Element>& children, double page_height) {
    const auto is_marker = [page_height](const Layout_Element& e) {
      return e.tag == N_LINE && e.x1 == e.x2 && std::min(e.y1, e.y2) <= 0.5 &&
             std::max(e.y1, e.y2) >= page_height - 0.5 && page_height > 0;
    };
    const auto is_rule = [](const Layout_Element& e) { return e.tag == N_LINE && e.y1 == e.y2 && e.x1 != e.x2; };
    double top = 0, bottom = 0, left = 0, right = 0;
    double first_marker = 0, last_marker = 0;
    bool any = false;
    for (Layout_Element& m : children) {
      if (!is_marker(m)) continue;
      double low = 0, high = 0, rule_left = 0, rule_right = 0;
      bool crossed = false;
      for (const Layout_Element& r : children) {
        if (!is_rule(r)) continue;
        const double a = std::min(r.x1, r.x2), b = std::max(r.x1, r.x2);
        if (m.x1 < a - LAYOUT_TOLERANCE || m.x1 > b + LAYOUT_TOLERANCE) continue;
        low = crossed ? std::min(low, r.y1) : r.y1;
        high = crossed ? std::max(high, r.y1) : r.y1;
        rule_left = crossed ? std::min(rule_left, a) : a;
        rule_right = crossed ? std::max(rule_right, b) : b;
        crossed = true;
      }
      if (!crossed || high <= low) continue;
      m.y1 = low;
      m.y2 = high;
      top = any ? std::min(top, low) : low;
      bottom = any ? std::max(bottom, high) : high;
      left = any ? std::min(left, rule_left) : rule_left;
      right = any ? std::max(right, rule_right) : rule_right;
      first_marker = any ? std::min(first_marker, m.x1) : m.x1;
      last_marker = any ? std::max(last_marker, m.x1) : m.x1;
      any = true;
    }
    if (!any) return;
    const auto closing_line = [&](double x) {
      Layout_Element e;
      e.tag = N_LINE;
      e.x1 = e.x2 = x;
      e.y1 = top;
      e.y2 = bottom;
      children.push_back(e);
    };
    if (left < first_marker - LAYOUT_TOLERANCE) closing_line(left);
    if (right > last_marker + LAYOUT_TOLERANCE) closing_line(right);
    // Lines sort after every other element; only their own order changed.
    const auto lines = std::find_if(children.begin(), children.end(),
                                    [](const Layout_Element& e) { return e.tag == N_LINE; });
    std::stable_sort(lines, children.end(), [](const Layout_Element& a, const Layout_Element& b) {
      return compare_layout_elements(a, b) < 0;
    });
  }

  void make_tables(const std::vector<Layout_Element>& children) {
    Table_Node* table = nullptr;
    bool in_table = false;
    for (const Layout_Element& e : children) {
      if (e.tag != N_LINE) continue;
      if (running_bottom_ != 0 && e.y1 > running_bottom_ + TABLE_GAP) {
        if (in_table) table->y_max = running_bottom_;
        in_table = false;
      }
      if (!in_table && e.x1 == e.x2) {
        in_table = true;
        if (table && table->y_min == table->y_max) delete table;
        table = page_->add_child(std::make_unique<Table_Node>(page_->width, page_->height));
      }
      if (in_table) {
        table->y_min = std::min({table->y_min, e.y1, e.y2});
        table->y_max = std::max({table->y_max, e.y1, e.y2});
        table->x_min = std::min({table->x_min, e.x1, e.x2});
        table->x_max = std::max({table->x_max, e.x1, e.x2});
      }
      running_bottom_ = std::max({running_bottom_, e.y1, e.y2});
    }
    if (table) table->y_max = running_bottom_;
  }

  // Tables less than the gap apart are one table.
  void merge_close_tables() {
    for (auto* t = static_cast<Table_Node*>(page_->first_child()); t; t = static_cast<Table_Node*>(t->next())) {
      while (auto* n = static_cast<Table_Node*>(t->next())) {
        if (n->y_min > t->y_max + TABLE_GAP) break;
        t->y_max = std::max(t->y_max, n->y_max);  // never shrink the box onto its own lines
        delete n;
      }
    }
  }

  void attach_lines(const std::vector<Layout_Element>& children) {
    for (const Layout_Element& e : children) {
      if (e.tag != N_LINE) continue;
      if (e.x1 != e.x2 && e.y1 != e.y2) continue;  // oblique
      for (Smp_Node* n = page_->first_child(); n; n = n->next()) {
        auto* t = static_cast<Table_Node*>(n);
        const auto in_range = [t](double y) { return t->y_min <= y && y <= t->y_max; };
        if (!in_range(e.y1) || !in_range(e.y2)) continue;
        t->add_line(e.x1, e.y1, e.x2, e.y2);
        break;
      }
    }
  }

  bool place_words(const std::vector<Layout_Element>& children, int depth) {
    for (const Layout_Element& e : children) {
      if (e.tag != N_TEXT) continue;
      const char* str = e.node->attr(N_STR);
      if (str != nullptr && *str != '\0') place_word(e, str);
      if (e.node->first_child() == nullptr || depth >= MAX_NESTING) continue;
      auto inner = sorted_children(*e.node);
      if (!inner) return false;
      if (!place_words(*inner, depth + 1)) return false;
    }
    return true;
  }

  void place_word(const Layout_Element& e, const char* str) {
    double y = e.y;
    // A word that continues a line takes the line's y.
    if (e.x > previous_x_ && std::fabs(y - previous_y_) < 0.5 * e.height) y = previous_y_;
    previous_x_ = e.x;
    previous_y_ = y;
    std::string text(str);
    std::replace(text.begin(), text.end(), '\xA0', ' ');

    if (append_run(e.x, y, e.width, e.height, text)) return;

    if (page_->first_child() == nullptr)
      page_->add_child(std::make_unique<Table_Node>(page_->width, page_->height));
    auto run = std::make_unique<Text_Node>(e.x, y, e.width, e.height, std::move(text));
    Table_Node* home = nullptr;
    for (Smp_Node* n = page_->first_child(); n; n = n->next()) {
      auto* t = static_cast<Table_Node*>(n);
      if (t->holds(e.x, y)) {
        home = t;
        break;
      }
    }
    if (home == nullptr) {
      home = static_cast<Table_Node*>(page_->last_child());
      run->outside = 1;
    }
    current_run_ = home->add_child(std::move(run));
  }

  // Joins a word to the current run when it continues it on the same line and no
  // vertical ruling line stands between them.
  bool append_run(double x, double y, double width, double height, const std::string& text) {
    Text_Node* r = current_run_;
    if (r == nullptr) return false;
    if (std::fabs(r->y - y) >= LAYOUT_TOLERANCE || x <= r->x) return false;
    const double low = std::min(r->y, y) + LAYOUT_TOLERANCE;
    const double high = std::max(r->y + r->height, y + height) - LAYOUT_TOLERANCE;
    const double run_end = r->x + r->width;
    if (const Table_Node* t = r->table()) {
      for (const Table_Node::Line& l : t->lines) {
        if (!l.is_vertical()) continue;
        const bool in_band = (l.y1 <= low && l.y2 >= high) || (low < l.y1 && l.y1 < high) || (low < l.y2 && l.y2 < high);
        if (in_band && run_end - LAYOUT_TOLERANCE < l.x1 && l.x1 < x + LAYOUT_TOLERANCE) return false;
      }
    }
    const double gap = x - run_end;
    if (gap >= 0.2 * height) {
      while (!r->text.empty() && static_cast<unsigned char>(r->text.back()) <= ' ') r->text.pop_back();
      r->text += "  ";
    }
    r->text += text;
    r->width = x + width - r->x;
    return true;
  }

  Pdf_Xml_Tree& tree_;
  Attribute_Reader numbers_;
  Page_Node* page_ = nullptr;        // not owned: the page being built
  Text_Node* current_run_ = nullptr; // not owned: the run the next word may join
  double previous_x_ = 0, previous_y_ = 0;
  double running_bottom_ = 0;        // lowest y reached by the page's ruling lines
};

Pdf_Xml_Tree::Pdf_Xml_Tree() : Pdf_Xml_Tree(Progress_Callback{}) {}

Pdf_Xml_Tree::Pdf_Xml_Tree(Progress_Callback progress_callback) : progress(std::move(progress_callback)) {
  add(std::make_unique<Pdf_Xml_Node>(PXK_ROOT, 0.0, 0.0));
}

Pdf_Xml_Tree::~Pdf_Xml_Tree() = default;

Kv_Status Pdf_Xml_Tree::load(std::string_view path) {
  file_name_ = std::string(path);
  return read(nullptr, 0, true);
}

Kv_Status Pdf_Xml_Tree::load_buffer(const char* data, std::size_t length, std::string_view name) {
  file_name_ = std::string(name);
  return read(data, length, false);
}

Kv_Status Pdf_Xml_Tree::read(const char* data, std::size_t length, bool from_file) {
  Pdf_Xml_Node* root = root_node();
  while (Smp_Node* child = root->first_child()) delete child;
  page_count_ = 0;

  // Each page is built as soon as the reader has it and then dropped from the XML tree,
  // so the document's elements are never all in memory at once. What a failed read
  // built goes again.
  const auto failure = [this, root](Pdf_Xml_Message message, Kv_Status_Kind kind) {
    while (Smp_Node* child = root->first_child()) delete child;
    return report_pdf_xml_failure(message, kind, file_name_);
  };
  Xml_Tree xml(name_table, name_count, true);
  Pdf_Xml_Loader loader(*this);
  const Xml_Child_Handler take_page = [&loader](const Xml_Tree_Node& child) { loader.take_child(child); };
  try {
    if (from_file) {
      if (!xml_read_file(&xml, std::string_view(file_name_), {}, take_page))
        return failure(PDF_XML_CANNOT_READ, Kv_Status_Kind::io_error);
    } else {
      xml_parse_buffer(&xml, data, length, {}, take_page);
    }
  } catch (const std::exception&) {  // Xml_Exception: malformed; bad_alloc: absurd sizes
    return failure(PDF_XML_CANNOT_READ, Kv_Status_Kind::format_error);
  }
  const Xml_Tree_Node* document = xml.root();
  if (document == nullptr) return failure(PDF_XML_CANNOT_READ, Kv_Status_Kind::format_error);
  if (document->tag() != N_PDF2XML) return failure(PDF_XML_FOREIGN_FILE, Kv_Status_Kind::format_error);

  Attribute_Reader numbers;
  page_count_ = numbers.integer(*document, N_PAGES);
  if (numbers.bad || loader.unreadable) return failure(PDF_XML_CANNOT_READ, Kv_Status_Kind::format_error);

  // Cell bounds of every run, then the column boundaries of every table. A table's runs
  // follow one another: its bounding lines are taken once for them.
  const Table_Node* bounded = nullptr;
  Table_Node::Bounding_Lines bounding;
  for (Smp_Node* n = root->next_in_tree(); n; n = n->next_in_tree()) {
    auto* node = static_cast<Pdf_Xml_Node*>(n);
    if (node->kind != PXK_TEXT) continue;
    auto* run = static_cast<Text_Node*>(node);
    const Table_Node* t = run->table();
    if (t == nullptr) continue;
    if (t != bounded) {
      bounding = t->bounding_lines();
      bounded = t;
    }
    t->cell_bounds(*run, bounding);
  }
  for (Smp_Node* n = root->next_in_tree(); n; n = n->next_in_tree()) {
    auto* node = static_cast<Pdf_Xml_Node*>(n);
    if (node->kind == PXK_TABLE) static_cast<Table_Node*>(node)->build_columns();
  }
  if (loader.cancelled) return Kv_Status::failure(Kv_Status_Kind::cancelled, {});
  return Kv_Status::success();
}

No_Rows_Reason why_no_table_rows(const Pdf_Xml_Tree& tree) {
  int pages = 0, texts = 0, ruled_tables = 0;
  for (Smp_Node* n = tree.root(); n; n = n->next_in_tree()) {
    const auto* node = static_cast<const Pdf_Xml_Node*>(n);
    if (node->kind == PXK_PAGE) ++pages;
    if (node->kind == PXK_TEXT) ++texts;
    if (node->kind != PXK_TABLE) continue;
    const auto& lines = static_cast<const Table_Node*>(node)->lines;
    if (std::any_of(lines.begin(), lines.end(), [](const Table_Node::Line& l) { return l.is_vertical(); }))
      ++ruled_tables;
  }
  if (pages == 0) return No_Rows_Reason::no_pages;
  if (texts == 0) return No_Rows_Reason::no_text;
  if (ruled_tables == 0) return No_Rows_Reason::no_ruled_table;
  return No_Rows_Reason::unknown;
}
