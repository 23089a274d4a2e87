#include "recognition/pdf_xml_nodes.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

// ---- Line ----------------------------------------------------------------------

Table_Node::Line::Line(double xa, double ya, double xb, double yb)
    : orientation(xa == xb ? vertical : ya == yb ? horizontal : oblique),
      x1(std::min(xa, xb)), y1(std::min(ya, yb)), x2(std::max(xa, xb)), y2(std::max(ya, yb)) {}

// ---- Row -----------------------------------------------------------------------

Table_Node::Row::Row(double x_min, double x_max) : width(x_max - x_min), left{x_min}, right{x_max} {}

void Table_Node::Row::split(double l, double r, int i) {
  if (i < 0 || i >= count()) return;
  const double tol = static_cast<double>(trunc_coord(width * (1.0 / 35.0)));
  // A cell that starts or ends within tol of the column's boundary does not split it
  // there; at the right the boundary moves to the cell's edge.
  if (l - left[i] < tol) l = left[i];
  if (right[i] - r < tol) {
    right[i] = r;
    if (i + 1 < count()) left[i + 1] = r;
  }
  if (l == left[i] && r == right[i]) return;
  if (count() + 2 > MAX_COLUMNS) return;

  const double old_right = right[i];
  const auto at = [&](int k) { return static_cast<std::ptrdiff_t>(k); };
  if (l == left[i]) {
    right[i] = r;
    left.insert(left.begin() + at(i + 1), r);
    right.insert(right.begin() + at(i + 1), old_right);
  } else if (r == right[i]) {
    right[i] = l;
    left.insert(left.begin() + at(i + 1), l);
    right.insert(right.begin() + at(i + 1), r);
  } else {
    right[i] = l;
    left.insert(left.begin() + at(i + 1), {l, r});
    right.insert(right.begin() + at(i + 1), {r, old_right});
  }
}

// ---- Table_Node ----------------------------------------------------------------

namespace {
// The two ranges [a1, a2] and [b1, b2] come within 10 points of each other.
bool ranges_touch(double a1, double a2, double b1, double b2) {
  constexpr double reach = 10.0;
  const auto within = [](double v, double lo, double hi) { return lo <= v && v <= hi; };
  return within(b1, a1 - reach, a2 + reach) || within(b2, a1 - reach, a2 + reach) ||
         within(a1, b1 - reach, b2 + reach) || within(a2, b1 - reach, b2 + reach);
}
}  // namespace

void Table_Node::add_line(double xa, double ya, double xb, double yb) { add_lines({Line(xa, ya, xb, yb)}); }

// A line is compared only with the lines of its orientation on its rule (the y of a
// horizontal line, the x of any other): only they can repeat it or merge with it, and a
// merge keeps the rule. Each such group is worked through as the whole list would be;
// the list then holds the lines left in the order they were last appended. The groups
// are runs of one array sorted by rule, each line marked with its place in the list
// (held lines) or after it (added lines, in their order): an appended line takes the
// mark of the added line it came from, which orders it as its append did.
void Table_Node::add_lines(const std::vector<Line>& added) {
  if (added.empty()) return;
  struct Marked {
    double at;          // the rule
    std::size_t mark;   // the order of the append
    Line line;
  };
  const std::size_t held = lines.size();
  const std::size_t total = held + added.size();
  std::vector<Line> by_mark(total, Line(0, 0, 0, 0));  // the lines left, at their marks
  std::vector<char> left(total, 0);
  std::vector<Marked> all;
  all.reserve(total);
  const auto take = [&](const Line& l, std::size_t mark) {
    const double at = l.is_horizontal() ? l.y1 : l.x1;
    if (std::isnan(at)) {  // equal to nothing: a group of its own, where it stays
      by_mark[mark] = l;
      left[mark] = 1;
      return;
    }
    all.push_back({at, mark, l});
  };
  for (std::size_t i = 0; i < held; ++i) take(lines[i], i);
  for (std::size_t i = 0; i < added.size(); ++i) take(added[i], held + i);
  // By orientation, then rule, then mark: the lines stand in mark order, so each
  // orientation's are stably sorted by rule, and only when they are not in order already
  // (the layout hands over its lines by y).
  {
    std::size_t start[4] = {0, 0, 0, 0};  // of each orientation's lines
    for (const Marked& m : all) ++start[m.line.orientation + 1];
    for (int o = 1; o < 4; ++o) start[o] += start[o - 1];
    std::vector<Marked> placed(all.size(), Marked{0, 0, Line(0, 0, 0, 0)});
    for (const Marked& m : all) placed[start[m.line.orientation]++] = m;
    all.swap(placed);
  }
  const auto by_rule = [](const Marked& a, const Marked& b) { return a.at < b.at; };
  for (auto begin = all.begin(); begin != all.end();) {
    const auto end = std::find_if(begin, all.end(),
                                  [&](const Marked& m) { return m.line.orientation != begin->line.orientation; });
    if (!std::is_sorted(begin, end, by_rule)) std::stable_sort(begin, end, by_rule);
    begin = end;
  }
  std::vector<Marked> group;
  for (std::size_t from = 0; from < all.size();) {
    std::size_t to = from + 1;
    while (to < all.size() && all[to].line.orientation == all[from].line.orientation && all[to].at == all[from].at)
      ++to;
    // The group's list: its held lines, then each added line as add_line takes it.
    group.clear();
    std::size_t k = from;
    for (; k < to && all[k].mark < held; ++k) group.push_back(all[k]);
    for (; k < to; ++k) {
      Line line = all[k].line;
      bool repeated = false;
      for (std::size_t i = 0; i < group.size();) {
        const Line& c = group[i].line;
        if (c.x1 == line.x1 && c.y1 == line.y1 && c.x2 == line.x2 && c.y2 == line.y2) {
          repeated = true;
          break;
        }
        const bool merge =
            c.orientation == line.orientation &&
            ((line.is_horizontal() && c.y1 == line.y1 && ranges_touch(line.x1, line.x2, c.x1, c.x2)) ||
             (line.is_vertical() && c.x1 == line.x1 && ranges_touch(line.y1, line.y2, c.y1, c.y2)));
        if (!merge) {
          ++i;
          continue;
        }
        // The union replaces both and is offered again from the start.
        line.x1 = std::min(line.x1, c.x1);
        line.y1 = std::min(line.y1, c.y1);
        line.x2 = std::max(line.x2, c.x2);
        line.y2 = std::max(line.y2, c.y2);
        group.erase(group.begin() + static_cast<std::ptrdiff_t>(i));
        i = 0;
      }
      if (!repeated) group.push_back({all[k].at, all[k].mark, line});
    }
    for (const Marked& m : group) {
      by_mark[m.mark] = m.line;
      left[m.mark] = 1;
    }
    from = to;
  }
  // The lines left close up in by_mark, which then becomes the list in one copy.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < total; ++i)
    if (left[i]) by_mark[kept++] = by_mark[i];
  lines.assign(by_mark.begin(), by_mark.begin() + static_cast<std::ptrdiff_t>(kept));
}

Table_Node::Bounding_Lines Table_Node::bounding_lines() const {
  Bounding_Lines b;
  const auto vertical = static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [](const Line& l) { return l.is_vertical(); }));
  b.vertical.reserve(vertical);
  b.horizontal.reserve(lines.size() - vertical);
  const double table_width = x_max - x_min;
  for (const Line& l : lines) {
    if (l.is_vertical()) {
      b.vertical.push_back(l);
      continue;
    }
    if (!l.is_horizontal()) continue;
    const double length = l.x2 - l.x1;
    if (length < table_width / 3) continue;
    if (!(length >= table_width / 2 || l.x1 <= x_min + table_width / 2)) continue;
    b.horizontal.push_back(l);
  }
  // A bound is the position of the line found, whichever of the lines at one position
  // it is: lines already in order (the layout's horizontal ones are) stay as they are.
  const auto by_x = [](const Line& p, const Line& q) { return p.x1 < q.x1; };
  const auto by_y = [](const Line& p, const Line& q) { return p.y1 < q.y1; };
  if (!std::is_sorted(b.vertical.begin(), b.vertical.end(), by_x)) std::sort(b.vertical.begin(), b.vertical.end(), by_x);
  if (!std::is_sorted(b.horizontal.begin(), b.horizontal.end(), by_y))
    std::sort(b.horizontal.begin(), b.horizontal.end(), by_y);
  b.ordered = std::none_of(b.vertical.begin(), b.vertical.end(), [](const Line& l) { return std::isnan(l.x1); }) &&
              std::none_of(b.horizontal.begin(), b.horizontal.end(), [](const Line& l) { return std::isnan(l.y1); });
  return b;
}

namespace {
// The first line of sorted for which after(line) holds, after being false up to some
// line and true from there on: the answer of std::partition_point with the predicate
// negated. The search starts at `from` and steps a few lines either way before it
// bisects what is left; `from` becomes the answer.
template <class After>
std::size_t first_after(const std::vector<Table_Node::Line>& sorted, After after, std::size_t& from) {
  constexpr int steps = 4;
  const auto bisect = [&](std::size_t lo, std::size_t hi) {
    const auto it = std::partition_point(sorted.begin() + static_cast<std::ptrdiff_t>(lo),
                                         sorted.begin() + static_cast<std::ptrdiff_t>(hi),
                                         [&](const Table_Node::Line& l) { return !after(l); });
    return static_cast<std::size_t>(it - sorted.begin());
  };
  std::size_t i = std::min(from, sorted.size());
  if (i > 0 && after(sorted[i - 1])) {
    // The answer lies before i.
    for (int k = 0;; ++k) {
      --i;
      if (i == 0 || !after(sorted[i - 1])) break;
      if (k == steps) {
        i = bisect(0, i);
        break;
      }
    }
  } else {
    // At i or past it.
    for (int k = 0; i < sorted.size() && !after(sorted[i]); ++k, ++i) {
      if (k == steps) {
        i = bisect(i, sorted.size());
        break;
      }
    }
  }
  from = i;
  return i;
}

// Of the lines sorted by position (x1 of vertical lines, y1 of horizontal ones), the
// one nearest below or at `high` and not under `low` that bounds: the largest position
// in [low, high] among the lines that do; nullptr when none does. from: see first_after.
template <class Position, class Bounds>
const Table_Node::Line* last_bounding(const std::vector<Table_Node::Line>& sorted, Position position, double low,
                                      double high, Bounds bounds, bool ordered, std::size_t& from) {
  const auto past_high = [&](const Table_Node::Line& l) { return high < position(l); };
  std::size_t i = ordered ? first_after(sorted, past_high, from)
                          : static_cast<std::size_t>(std::upper_bound(sorted.begin(), sorted.end(), high,
                                                                      [&](double v, const Table_Node::Line& l) {
                                                                        return v < position(l);
                                                                      }) -
                                                     sorted.begin());
  while (i > 0) {
    const Table_Node::Line& l = sorted[--i];
    if (position(l) < low) break;
    if (bounds(l)) return &l;
  }
  return nullptr;
}

// The smallest position in [low, high] among the lines that bound.
template <class Position, class Bounds>
const Table_Node::Line* first_bounding(const std::vector<Table_Node::Line>& sorted, Position position, double low,
                                       double high, Bounds bounds, bool ordered, std::size_t& from) {
  const auto from_low = [&](const Table_Node::Line& l) { return !(position(l) < low); };
  std::size_t i = ordered ? first_after(sorted, from_low, from)
                          : static_cast<std::size_t>(std::lower_bound(sorted.begin(), sorted.end(), low,
                                                                      [&](const Table_Node::Line& l, double v) {
                                                                        return position(l) < v;
                                                                      }) -
                                                     sorted.begin());
  for (; i < sorted.size() && position(sorted[i]) <= high; ++i)
    if (bounds(sorted[i])) return &sorted[i];
  return nullptr;
}
}  // namespace

// Each bound is the nearest line on its side that reaches far enough across the run; the
// lines are sorted by position, so only the lines near the run are looked at.
void Table_Node::cell_bounds(Text_Node& run, Bounding_Lines& bounding) const {
  const std::int64_t a = trunc_coord(run.y);
  const std::int64_t b = trunc_coord(run.y + run.height);
  const std::int64_t h = (b - a) / 2;
  const auto x_of = [](const Line& l) { return l.x1; };
  const auto spans_run = [&](const Line& l) {
    return l.y2 - l.y1 >= static_cast<double>(h) && static_cast<double>(a + h) <= l.y2 &&
           static_cast<double>(b - h) >= l.y1;
  };
  const bool ordered = bounding.ordered;
  std::size_t* from = bounding.last_found;
  if (const Line* l = last_bounding(bounding.vertical, x_of, run.cell_left, run.x + LAYOUT_TOLERANCE, spans_run,
                                    ordered, from[0]))
    run.cell_left = l->x1;
  if (const Line* l = first_bounding(bounding.vertical, x_of, run.x + run.width - LAYOUT_TOLERANCE, run.cell_right,
                                     spans_run, ordered, from[1]))
    run.cell_right = l->x1;

  const std::int64_t c = trunc_coord(run.cell_left);
  const std::int64_t d = trunc_coord(run.cell_right);
  const std::int64_t k = (d - c) / 2;
  const auto y_of = [](const Line& l) { return l.y1; };
  const auto crosses_cell = [&](const Line& l) {
    return static_cast<double>(c + k) <= l.x2 && static_cast<double>(d - k) >= l.x1;
  };
  if (const Line* l = last_bounding(bounding.horizontal, y_of, run.cell_top, run.y + LAYOUT_TOLERANCE, crosses_cell,
                                    ordered, from[2]))
    run.cell_top = l->y1;
  if (const Line* l = first_bounding(bounding.horizontal, y_of, run.y + run.height - LAYOUT_TOLERANCE,
                                     run.cell_bottom, crosses_cell, ordered, from[3]))
    run.cell_bottom = l->y1;
}

void Table_Node::build_columns() {
  columns = std::make_unique<Row>(x_min, x_max);
  std::vector<std::pair<double, double>> extents;  // distinct cell extents, in run order
  // A table's runs lie in a few distinct cells: they are looked for among the extents
  // found so far, and in a set only once there are many.
  constexpr std::size_t few = 32;
  std::set<std::pair<double, double>> seen;
  std::size_t next_seen = 0;  // the place after the extent last found among the few
  for (Smp_Node* n = first_child(); n; n = n->next()) {
    auto* node = static_cast<Pdf_Xml_Node*>(n);
    if (node->kind != PXK_TEXT) continue;
    auto* run = static_cast<Text_Node*>(node);
    const std::pair<double, double> extent{run->cell_left, run->cell_right};
    if (extents.size() < few) {
      // The runs of a row go through its cells in order, as the rows before did: the
      // extent after the last one found is asked first.
      if (next_seen < extents.size() && extents[next_seen] == extent) {
        ++next_seen;
        continue;
      }
      const auto at = std::find(extents.begin(), extents.end(), extent);
      next_seen = static_cast<std::size_t>(at - extents.begin()) + 1;
      if (at == extents.end()) extents.push_back(extent);
      if (extents.size() == few) seen.insert(extents.begin(), extents.end());
    } else if (seen.insert(extent).second) {
      extents.push_back(extent);
    }
  }
  for (const auto& [l, r] : extents) {
    for (int i = 0; i < columns->count(); ++i) {
      if (columns->left[i] <= l && r <= columns->right[i]) {
        columns->split(l, r, i);
        break;
      }
    }
  }
}

// ---- Text_Node -----------------------------------------------------------------

Table_Node* Text_Node::table() const {
  auto* p = static_cast<Pdf_Xml_Node*>(parent());
  return p && p->kind == PXK_TABLE ? static_cast<Table_Node*>(p) : nullptr;
}
