#pragma once
// Nodes of the tree read back from the text-layout XML: pages, the tables found on them
// from the ruling lines, and the word runs placed in the tables. Coordinates are PDF
// points, x to the right and y downwards from the page's top-left corner.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kv/kvtxlib/smp_tree.h"

enum Pdf_Xml_Kind : std::uint8_t {
  PXK_ROOT = 0,
  PXK_PAGE = 2,
  PXK_TABLE = 3,
  PXK_TEXT = 4,
};

// Slack of the layout comparisons, in points.
inline constexpr double LAYOUT_TOLERANCE = 2.0;
// A cell bound that no ruling line gave.
inline constexpr double NO_CELL_BOUND = 16777215.0;

class Text_Node;

class Pdf_Xml_Node : public Smp_Node {
public:
  Pdf_Xml_Node(Pdf_Xml_Kind kind, double width, double height) : kind(kind), width(width), height(height) {}
  ~Pdf_Xml_Node() override = default;

  Pdf_Xml_Kind kind;
  double width;
  double height;
};

class Page_Node final : public Pdf_Xml_Node {
public:
  Page_Node(double width, double height) : Pdf_Xml_Node(PXK_PAGE, width, height) {}
};

class Table_Node final : public Pdf_Xml_Node {
public:
  // A ruling segment of the table; x1 <= x2 and y1 <= y2 always hold.
  struct Line {
    Line(double xa, double ya, double xb, double yb);
    enum Orientation : std::uint8_t { horizontal = 0, vertical = 1, oblique = 2 };
    Orientation orientation;
    double x1, y1, x2, y2;
    bool is_vertical() const { return orientation == vertical; }
    bool is_horizontal() const { return orientation == horizontal; }
  };

  // The column boundaries of the table: contiguous columns [left[i], right[i]], left
  // to right. Grows as cells split it, up to MAX_COLUMNS (more than a page can print:
  // a split beyond that is refused).
  struct Row {
    static constexpr int MAX_COLUMNS = 256;
    Row(double x_min, double x_max);
    double width;               // the table box's width when made
    std::vector<double> left;
    std::vector<double> right;
    int count() const { return static_cast<int>(left.size()); }
    // Splits column i so that [l, r] becomes a column of its own (see the .cpp).
    void split(double l, double r, int i);
  };

  Table_Node(double page_width, double page_height) : Pdf_Xml_Node(PXK_TABLE, page_width, page_height) {}

  double x_min = 9999.0;  // the table box
  double y_min = 9999.0;
  double x_max = 0.0;
  double y_max = 0.0;
  std::unique_ptr<Row> columns;  // made by build_columns; NULL before
  std::vector<Line> lines;       // in list order: a merged line moves to the end

  bool holds(double x, double y) const { return x_min <= x && x <= x_max && y_min <= y && y <= y_max; }

  // Adds a ruling line: an exact duplicate is dropped; a collinear line of the same
  // orientation within 10 points of one already held is merged into it.
  void add_line(double xa, double ya, double xb, double yb);
  // Adds the lines as add_line adds them one after another, with the same list.
  void add_lines(const std::vector<Line>& added);
  // The lines that may bound a cell, taken once for all runs of the table: the vertical
  // ones by x1, and the horizontal ones long enough to count by y1.
  struct Bounding_Lines {
    std::vector<Line> vertical;
    std::vector<Line> horizontal;
    // Where each of the four searches of the last run ended: the next run, in reading
    // order, mostly finds its lines at or near them. Unused when a position is NaN (the
    // lines need not stand in order then, and only the binary search answers alike).
    std::size_t last_found[4] = {};
    bool ordered = true;
  };
  Bounding_Lines bounding_lines() const;
  // The ruling lines that bound run on each side (the searches start where the last
  // ones ended).
  void cell_bounds(Text_Node& run, Bounding_Lines& bounding) const;
  // Column boundaries from the cells of the table's runs.
  void build_columns();
};

class Text_Node final : public Pdf_Xml_Node {
public:
  // The text is made in place from the words' bytes.
  Text_Node(double x, double y, double width, double height, std::string_view text)
      : Pdf_Xml_Node(PXK_TEXT, width, height), x(x), y(y), text(text) {}

  double x;                // position of the run's first word
  double y;
  std::uint8_t outside = 0;  // 1: the first word lay in no table box of its page
  std::string text;        // Windows-1250
  double cell_left = 0.0;  // the ruling lines around the run
  double cell_top = 0.0;
  double cell_right = NO_CELL_BOUND;
  double cell_bottom = NO_CELL_BOUND;

  bool has_right_bound() const { return cell_right != NO_CELL_BOUND; }
  Table_Node* table() const;  // the table it hangs under
};

// trunc() toward zero as an integer, safe for any double (NaN gives 0). Inline: the table
// build asks it twice for every run.
inline std::int64_t trunc_coord(double v) {
  if (std::isnan(v)) return 0;
  constexpr double limit = 9.0e15;  // well inside int64, exact in a double
  return static_cast<std::int64_t>(std::clamp(v, -limit, limit));
}
