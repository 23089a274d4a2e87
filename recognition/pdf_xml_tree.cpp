#include "recognition/pdf_xml_tree.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <climits>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "kv/kvtxlib/xml_encoding.h"
#include "kv/kvtxlib/xml_reader.h"
#include "kv/kvtxlib/xml_tree.h"
#include "pdf/layout_element_sink.h"
#include "recognition/layout_order.h"
#include "recognition/pdf_xml_messages.h"
#include "platform/win/codepage.h"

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

// A number the reader takes for a size or coordinate (NaN and the infinities fail the
// one comparison).
inline bool is_plausible_number(double v) { return std::fabs(v) <= COORD_LIMIT; }

// Numeric attributes, by their value (nullptr: missing): a missing one reads as 0; one
// that is present but no finite, plausible number makes the file unreadable.
struct Attribute_Reader {
  bool bad = false;

  double number(const char* value) {
    if (value == nullptr) return 0.0;
    double v = std::nan("");
    if (!xml_scan_double(value, &v)) v = std::nan("");
    if (!is_plausible_number(v)) {
      bad = true;
      return 0.0;
    }
    return v;
  }
  int integer(const char* value) {
    if (value == nullptr) return 0;
    int v = INT_MIN;
    if (!xml_scan_int(value, &v)) v = INT_MIN;
    if (v == INT_MIN) bad = true;
    return v == INT_MIN ? 0 : v;
  }
  double number(const Xml_Tree_Node& e, int id) { return number(e.attr(id)); }
  int integer(const Xml_Tree_Node& e, int id) { return integer(e.attr(id)); }
};

// A child element of a page with the values the layout order and the reader use.
struct Layout_Element {
  const Xml_Tree_Node* node = nullptr;  // read from a whole file: its nested texts; else none
  int tag = -1;
  int id = 0;                                  // text
  double x = 0, y = 0, width = 0, height = 0;  // text
  std::string_view str{};                      // text, Windows-1250; empty when missing
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;      // line
};

// A page of the layout as the writer puts it, read without an XML tree: the page
// element, then its text and line elements, each with its attributes in double quotes.
// Values are decoded as the XML reader decodes them (CR dropped, LF as CR LF, tab and NUL
// as blanks, ISO-8859-2 into Windows-1250, the five entities and decimal references);
// anything the writer never makes (another element or attribute, an unknown entity, a
// reference outside the code page, nesting) refuses the page.
class Page_Scanner {
public:
  Page_Scanner(std::string_view bytes, Attribute_Reader& numbers)
      : p_(bytes.data()), end_(p_ + bytes.size()), numbers_(numbers) {}

  bool page(double& width, double& height, std::vector<Layout_Element>& items) {
    if (!word("<page")) return false;
    const char* values[2] = {};  // width, height
    static constexpr std::string_view page_names[] = {"width", "height"};
    if (!attributes(page_names, values, '>')) return false;
    width = numbers_.number(values[0]);
    height = numbers_.number(values[1]);
    std::vector<std::pair<size_t, size_t>> strs;  // of each text: its place in the arena
    // Room at once for what a page of the writer's usual elements holds.
    const size_t expected = static_cast<size_t>(end_ - p_) / 80 + 1;
    items.reserve(expected);
    strs.reserve(expected);
    arena_.reserve(static_cast<size_t>(end_ - p_) / 4);
    for (;;) {
      skip_blanks();
      if (word("</page>")) break;
      if (items.size() >= MAX_PAGE_ELEMENTS) return false;
      Layout_Element item;
      if (word("<text")) {
        static constexpr std::string_view text_names[] = {"id", "x", "y", "width", "height", "str"};
        const char* v[6] = {};
        if (!attributes(text_names, v, '/') || !word(">")) return false;
        item.tag = N_TEXT;
        item.id = numbers_.integer(v[0]);
        item.x = numbers_.number(v[1]);
        item.y = numbers_.number(v[2]);
        item.width = numbers_.number(v[3]);
        item.height = numbers_.number(v[4]);
        strs.push_back(str_place_);
      } else if (word("<line")) {
        static constexpr std::string_view line_names[] = {"x1", "y1", "x2", "y2"};
        const char* v[4] = {};
        if (!attributes(line_names, v, '>') || !word("</line>")) return false;
        item.tag = N_LINE;
        item.x1 = numbers_.number(v[0]);
        item.y1 = numbers_.number(v[1]);
        item.x2 = numbers_.number(v[2]);
        item.y2 = numbers_.number(v[3]);
        strs.emplace_back(0, 0);
      } else {
        return false;
      }
      items.push_back(item);
    }
    skip_blanks();
    if (p_ != end_) return false;
    // The arena is whole now: the texts can point into it.
    for (size_t i = 0; i < items.size(); ++i)
      items[i].str = std::string_view(arena_).substr(strs[i].first, strs[i].second);
    return true;
  }

private:
  static bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  void skip_blanks() {
    while (p_ < end_ && blank(*p_)) ++p_;
  }
  bool word(std::string_view w) {
    if (static_cast<size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w) return false;
    p_ += w.size();
    return true;
  }

  // name="value" pairs up to the closing character; values[i] receives the decoded value
  // of names[i] (NUL-terminated, kept until the next element), the str attribute its
  // place in the arena. A name not listed or given twice refuses the element.
  template <size_t N>
  bool attributes(const std::string_view (&names)[N], const char* (&values)[N], char close) {
    str_place_ = {0, 0};
    size_t next = 0;
    for (;;) {
      skip_blanks();
      if (p_ >= end_) return false;
      if (*p_ == close) {
        ++p_;
        return true;
      }
      const char* name = p_;
      while (p_ < end_ && *p_ != '=' && !blank(*p_)) ++p_;
      const std::string_view n(name, static_cast<size_t>(p_ - name));
      if (!word("=\"")) return false;
      const char* value = p_;
      const char* quote = static_cast<const char*>(std::memchr(p_, '"', static_cast<size_t>(end_ - p_)));
      if (quote == nullptr) return false;
      p_ = quote + 1;
      // The writer's order first, then any.
      size_t i = next < N && names[next] == n ? next : 0;
      while (i < N && names[i] != n) ++i;
      if (i == N || values[i] != nullptr) return false;
      next = i + 1;
      const std::string_view raw(value, static_cast<size_t>(quote - value));
      if (n == "str") {
        const size_t start = arena_.size();
        if (!decode(raw, arena_)) return false;
        str_place_ = {start, arena_.size() - start};
        values[i] = "";
        continue;
      }
      Value_Text& text = numbers_text_[i];
      if (raw.size() < sizeof text.plain && plain_run(raw) == raw.size()) {
        std::memcpy(text.plain, raw.data(), raw.size());  // the writer's numbers: as they stand
        text.plain[raw.size()] = '\0';
        values[i] = text.plain;
        continue;
      }
      text.decoded.clear();
      if (!decode(raw, text.decoded)) return false;
      values[i] = text.decoded.c_str();
    }
  }

  // What the reader takes as it stands: ASCII but the bytes it drops, turns or decodes.
  static const std::array<bool, 256>& plain_bytes() {
    static const std::array<bool, 256> table = [] {
      std::array<bool, 256> t{};
      for (int c = 1; c < 0x80; ++c) t[static_cast<size_t>(c)] = c != '&' && c != '\r' && c != '\n' && c != '\t';
      return t;
    }();
    return table;
  }
  static size_t plain_run(std::string_view raw, size_t from = 0) {
    const std::array<bool, 256>& plain = plain_bytes();
    size_t i = from;
    // Eight bytes at a time while each is ASCII from 14 up and no '&' (the bytes the
    // reader turns are all below 14); the table answers for the rest.
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    constexpr std::uint64_t to_14 = ones * (0x80 - 14), amps = ones * '&';
    while (raw.size() - i >= 8) {
      std::uint64_t w;
      std::memcpy(&w, raw.data() + i, 8);
      const std::uint64_t no_amp = w ^ amps;
      if ((w & highs) != 0 || ((w + to_14) & highs) != highs || ((no_amp - ones) & ~no_amp & highs) != 0) break;
      i += 8;
    }
    while (i < raw.size() && plain[static_cast<unsigned char>(raw[i])]) ++i;
    return i;
  }

public:
  // The value of an attribute as the XML reader gives it, appended to out; false for
  // what the writer never makes (see the class).
  static bool decode(std::string_view raw, std::string& out) {
    const size_t start = out.size();
    out.resize(start + decoded_room(raw));
    const char* end = decode_into(raw, out.data() + start);
    out.resize(end != nullptr ? static_cast<size_t>(end - out.data()) : start);
    return end != nullptr;
  }
  // The most bytes decode makes of raw: a LF becomes CR LF, nothing else grows.
  static size_t decoded_room(std::string_view raw) { return 2 * raw.size(); }
  // The same written from out on (decoded_room(raw) bytes): the end of what it wrote, or
  // nullptr for what the writer never makes.
  static char* decode_into(std::string_view raw, char* out) {
    static const std::array<char, 256> from_iso2 = [] {
      std::string all(255, ' ');
      for (int c = 1; c < 256; ++c) all[static_cast<size_t>(c - 1)] = static_cast<char>(c);
      iso2_to_cp1250(all);
      std::array<char, 256> t{};
      for (int c = 1; c < 256; ++c) t[static_cast<size_t>(c)] = all[static_cast<size_t>(c - 1)];
      return t;
    }();
    for (size_t i = 0; i < raw.size(); ++i) {
      if (const size_t end = plain_run(raw, i); end > i) {
        std::memcpy(out, raw.data() + i, end - i);
        out += end - i;
        i = end;
        if (i == raw.size()) break;
      }
      const auto c = static_cast<unsigned char>(raw[i]);
      if (c >= 0x80) {
        *out++ = from_iso2[c];
        continue;
      }
      switch (c) {
        case '\r': continue;
        case '\n':
          *out++ = '\r';
          *out++ = '\n';
          continue;
        case '\t':
        case 0: *out++ = ' '; continue;
        case '&': break;
        default: *out++ = static_cast<char>(c); continue;
      }
      const size_t semicolon = raw.find(';', i);
      if (semicolon == std::string_view::npos) return nullptr;
      const std::string_view name = raw.substr(i + 1, semicolon - i - 1);
      i = semicolon;
      static constexpr struct { std::string_view name; char c; } named[] = {
          {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
      const auto known =
          std::find_if(std::begin(named), std::end(named), [&](const auto& e) { return e.name == name; });
      if (known != std::end(named)) {
        *out++ = known->c;
        continue;
      }
      if (name.size() < 2 || name.size() > 8 || name[0] != '#') return nullptr;
      int code = 0;
      for (const char d : name.substr(1)) {
        if (d < '0' || d > '9') return nullptr;
        code = code * 10 + (d - '0');
      }
      const int byte = code < 0x80 ? code : win::unicode_to_cp1250(static_cast<char32_t>(code));
      if (code <= 0 || byte < 0) return nullptr;
      *out++ = static_cast<char>(byte);
    }
    return out;
  }


private:
  const char* p_;
  const char* end_;
  Attribute_Reader& numbers_;
  std::string arena_;                          // the page's texts, one after another
  std::pair<size_t, size_t> str_place_{0, 0};  // of the element's str in the arena
  struct Value_Text {
    char plain[32];        // a value that needs no decoding, NUL-terminated
    std::string decoded;   // one that does
  };
  Value_Text numbers_text_[6];  // an element's other values
};

static_assert(MAX_PAGE_ELEMENTS <= 65536 && name_count < 32768);
static_assert(LAYOUT_TEXT_TAG == N_TEXT && LAYOUT_LINE_TAG == N_LINE);

Layout_Sort_Key sort_key(const Layout_Element& e, size_t index) {
  Layout_Sort_Key k;
  k.tag = static_cast<std::int16_t>(e.tag);
  k.index = static_cast<std::uint16_t>(index);
  if (e.tag == N_LINE) {
    k.at = e.y1;
    k.along = e.x1;
  } else if (e.tag == N_TEXT) {
    k.at = e.y;
    k.along = e.x;
    k.height = e.height;
    k.id = e.id;
  }
  return k;
}

// The elements in layout order: their keys are sorted, then the elements follow them,
// by way of room (its contents are left undefined; its capacity serves the next page).
void sort_layout_elements(std::vector<Layout_Element>& items, std::vector<Layout_Element>& room) {
  if (items.size() < 2) return;
  std::vector<Layout_Sort_Key> keys;
  keys.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) keys.push_back(sort_key(items[i], i));
  sort_layout_keys(keys);
  room.clear();
  room.reserve(items.size());
  for (const Layout_Sort_Key& k : keys) room.push_back(items[k.index]);
  items.swap(room);
}

// A page's texts and its lines, each in layout order (texts come before lines in it, and
// the layout passes take either the one or the other).
struct Page_Elements {
  std::vector<Layout_Element> texts;
  std::vector<Layout_Element> lines;

  void clear() {
    texts.clear();
    lines.clear();
  }
  // From elements in layout order; elements of other names are no part of the layout.
  void take(const std::vector<Layout_Element>& sorted) {
    clear();
    for (const Layout_Element& e : sorted) {
      if (e.tag == N_TEXT) texts.push_back(e);
      else if (e.tag == N_LINE) lines.push_back(e);
    }
  }
};

// Puts items (all of them texts or all lines) into the order of their keys among the
// sorted keys of a page, by way of room; a text's key indexes the texts, a line's the lines.
void follow_keys(std::vector<Layout_Element>& items, const std::vector<Layout_Sort_Key>& sorted_keys,
                 std::vector<Layout_Element>& room) {
  if (items.size() < 2) return;
  const std::int16_t tag = static_cast<std::int16_t>(items.front().tag);
  // Already in order (the texts of a page read line by line): nothing moves.
  std::uint16_t next = 0;
  bool in_order = true;
  for (const Layout_Sort_Key& k : sorted_keys)
    if (k.tag == tag && k.index != next++) {
      in_order = false;
      break;
    }
  if (in_order) return;
  room.clear();
  room.reserve(items.size());
  for (const Layout_Sort_Key& k : sorted_keys)
    if (k.tag == tag) room.push_back(items[k.index]);
  items.swap(room);
}

// A run of ruling lines whose x spans overlap or touch, left to right on a table's band.
struct Line_Cluster {
  double left = 0, right = 0;
  std::vector<size_t> lines;  // indices into the page's lines
};

bool is_vertical_rule(const Layout_Element& e) { return e.x1 == e.x2; }

// A stroked box and nothing else: rules standing only at its left and right edges and
// covering its height, rules running from edge to edge, one at its top and one at its
// bottom. A box like that holds no columns.
bool is_plain_box(const Line_Cluster& c, const std::vector<Layout_Element>& page_lines) {
  double top = 0, bottom = 0;
  bool first = true;
  for (size_t i : c.lines) {
    const Layout_Element& e = page_lines[i];
    top = first ? std::min(e.y1, e.y2) : std::min({top, e.y1, e.y2});
    bottom = first ? std::max(e.y1, e.y2) : std::max({bottom, e.y1, e.y2});
    first = false;
  }
  const double height = bottom - top;
  if (c.right - c.left <= 2 * LAYOUT_TOLERANCE || height <= 2 * LAYOUT_TOLERANCE) return false;
  const auto near = [](double a, double b) { return std::fabs(a - b) <= LAYOUT_TOLERANCE; };
  double left_length = 0, right_length = 0;
  bool top_rule = false, bottom_rule = false;
  for (size_t i : c.lines) {
    const Layout_Element& e = page_lines[i];
    if (is_vertical_rule(e)) {
      const double length = std::fabs(e.y2 - e.y1);
      if (near(e.x1, c.left)) left_length += length;
      else if (near(e.x1, c.right)) right_length += length;
      else return false;
      continue;
    }
    if (!near(std::min(e.x1, e.x2), c.left) || !near(std::max(e.x1, e.x2), c.right)) return false;
    top_rule = top_rule || near(e.y1, top);
    bottom_rule = bottom_rule || near(e.y1, bottom);
  }
  return top_rule && bottom_rule && left_length >= height - 2 * LAYOUT_TOLERANCE &&
         right_length >= height - 2 * LAYOUT_TOLERANCE;
}

}  // namespace

// A page's texts, decoded, in blocks that never move: a view of one stays good until
// the blocks are cleared for the next page (they are kept for it).
class Text_Blocks {
public:
  // Room for n bytes after the last text.
  char* room(size_t n) {
    if (in_use_ == 0 || blocks_[in_use_ - 1].size - used_ < n) next_block(n);
    return blocks_[in_use_ - 1].data.get() + used_;
  }
  // The first n bytes of the room given last are a text.
  void take(size_t n) { used_ += n; }
  void clear() { in_use_ = used_ = 0; }

private:
  struct Block {
    std::unique_ptr<char[]> data;
    size_t size = 0;
  };
  void next_block(size_t n) {
    if (in_use_ == blocks_.size()) blocks_.emplace_back();
    Block& next = blocks_[in_use_];
    if (next.size < n) {  // none yet, or too small for the text
      const size_t size = std::max<size_t>(n, 8192);
      next.data = std::make_unique_for_overwrite<char[]>(size);
      next.size = size;
    }
    ++in_use_;
    used_ = 0;
  }
  std::vector<Block> blocks_;
  size_t in_use_ = 0;  // the blocks holding the page's texts
  size_t used_ = 0;    // of the last of them
};

// One load: the working state lives here for its duration.
class Pdf_Xml_Loader final : public Layout_Element_Sink {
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

  // The page written into the layout just now, from "<page" to the line end after
  // "</page>", built as a whole file's reading would build it. False when the bytes are
  // not the writer's own (another element, a reference the writer never makes...) or
  // hold a value the reader refuses: the whole file's reading then tells what it makes of
  // them. Pages after a cancelled one are passed over. The page is built from its
  // elements as the writer told them, when it told them all and they were the writer's
  // own; else from the bytes.
  bool take_written_page(std::string_view bytes) {
    const bool told = told_.page && told_.usable;
    told_.page = false;
    if (cancelled) return true;
    if (!page_starts()) return true;
    if (told) {
      std::vector<Layout_Element>& texts = told_.elements.texts;
      if (texts_in_line_order(told_.keys)) {
        // The texts stay; the lines go by y1, then x1.
        std::vector<Layout_Sort_Key>& line_keys = told_.line_keys;
        line_keys.clear();
        for (const Layout_Sort_Key& k : told_.keys)
          if (k.tag == N_LINE) line_keys.push_back(k);
        sort_line_keys(line_keys.begin(), line_keys.end());
        follow_keys(told_.elements.lines, line_keys, sort_room_);
      } else {
        stable_merge_sort(told_.keys, compare_layout_keys);
        follow_keys(texts, told_.keys, sort_room_);
        follow_keys(told_.elements.lines, told_.keys, sort_room_);
      }
      return lay_out_page(told_.width, told_.height, told_.elements);
    }
    ++pages_from_bytes;
    Page_Scanner scan(bytes, numbers_);
    double width = 0, height = 0;
    std::vector<Layout_Element> items;
    if (!scan.page(width, height, items) || numbers_.bad) return false;
    sort_layout_elements(items, sort_room_);
    Page_Elements elements;
    elements.take(items);
    return lay_out_page(width, height, elements);
  }

  // The elements of the page being written, with the values its bytes hold; kept until
  // the page's bytes come. Refused as the bytes would be (too many elements, a value no
  // reader takes, an escape the writer never makes): then the bytes are read instead.
  void page_element(double width, double height) override {
    told_.page = true;
    told_.usable = is_plausible_number(width) && is_plausible_number(height);
    told_.width = width;
    told_.height = height;
    told_.elements.clear();
    // The sort leaves the keys in a vector of their own size: room for the most a page
    // has held spares regrowing it element by element.
    told_.most = std::max(told_.most, told_.keys.size());
    told_.keys.clear();
    told_.keys.reserve(told_.most);
    told_.text_blocks.clear();
  }
  void text_element(int id, double x, double y, double width, double height, std::string_view escaped_str,
                    bool reads_back) override {
    if (!takes_told(x, y, width, height)) return;
    try {
      // A str that reads back as it stands is taken as it is: it stays until the page's
      // bytes come. Any other is decoded into the page's blocks.
      std::string_view str = escaped_str;
      if (!reads_back) {
        char* room = told_.text_blocks.room(Page_Scanner::decoded_room(escaped_str));
        const char* end = Page_Scanner::decode_into(escaped_str, room);
        if (end == nullptr) {
          told_.usable = false;
          return;
        }
        const auto length = static_cast<size_t>(end - room);
        told_.text_blocks.take(length);
        str = std::string_view(room, length);
      }
      std::vector<Layout_Element>& texts = told_.elements.texts;
      texts.push_back({.tag = N_TEXT, .id = id, .x = x, .y = y, .width = width, .height = height, .str = str});
      told_.keys.push_back(sort_key(texts.back(), texts.size() - 1));
    } catch (const std::bad_alloc&) {
      told_.usable = false;
    }
  }
  void line_element(double x1, double y1, double x2, double y2) override {
    if (!takes_told(x1, y1, x2, y2)) return;
    try {
      std::vector<Layout_Element>& lines = told_.elements.lines;
      lines.push_back({.tag = N_LINE, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2});
      told_.keys.push_back(sort_key(lines.back(), lines.size() - 1));
    } catch (const std::bad_alloc&) {
      told_.usable = false;
    }
  }

  int pages_from_bytes = 0;  // pages the writer told no usable elements of

private:
  // Whether an element told (its four numbers a to d) is to be kept with the page's;
  // once one is not, none of the page's are.
  bool takes_told(double a, double b, double c, double d) {
    if (!told_.page || !told_.usable) return false;
    told_.usable = told_.keys.size() < MAX_PAGE_ELEMENTS && is_plausible_number(a) && is_plausible_number(b) &&
                   is_plausible_number(c) && is_plausible_number(d);
    return told_.usable;
  }

  // Asks the progress callback before a page; false when it cancelled the reading.
  bool page_starts() {
    previous_x_ = 0;
    previous_y_ = 0;
    if (tree_.progress && tree_.progress()) {
      cancelled = true;
      return false;
    }
    return true;
  }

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
        if (const char* str = e->attr(N_STR)) item.str = str;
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
    sort_layout_elements(items, sort_room_);
    return items;
  }

  bool build_page(const Xml_Tree_Node& element) {
    if (!page_starts()) return true;
    const double width = numbers_.number(element, N_WIDTH);
    const double height = numbers_.number(element, N_HEIGHT);
    auto children = sorted_children(element);
    if (!children || numbers_.bad) return false;
    Page_Elements elements;
    elements.take(*children);
    return lay_out_page(width, height, elements);
  }

  // The page's tables, their lines and the word runs in them, from the page's elements
  // in layout order.
  bool lay_out_page(double width, double height, Page_Elements& elements) {
    std::vector<Layout_Element>& lines = elements.lines;
    fit_marker_lines(lines, height);

    current_run_ = nullptr;
    running_bottom_ = 0;
    page_ = tree_.root_node()->add_child(std::make_unique<Page_Node>(width, height));
    make_tables(lines);
    merge_close_tables();
    std::vector<bool>& set_apart = page_room_.set_apart;
    set_apart.assign(lines.size(), false);
    set_apart_boxes(lines, set_apart);
    attach_lines(lines, set_apart);
    return place_words(elements.texts, 0);
  }

  // The user's column markers run the whole page height. Each is cut to the first and
  // last horizontal rule it crosses, so that page titles and footers above and below the
  // rules stay outside the table as they do under printed rules; where no marker stands
  // at an end of the rules, a line there closes the outer cells. Markers that cross no
  // rule are kept whole.
  static void fit_marker_lines(std::vector<Layout_Element>& page_lines, double page_height) {
    const auto is_marker = [page_height](const Layout_Element& e) {
      return e.tag == N_LINE && e.x1 == e.x2 && std::min(e.y1, e.y2) <= 0.5 &&
             std::max(e.y1, e.y2) >= page_height - 0.5 && page_height > 0;
    };
    const auto is_rule = [](const Layout_Element& e) { return e.tag == N_LINE && e.y1 == e.y2 && e.x1 != e.x2; };
    double top = 0, bottom = 0, left = 0, right = 0;
    double first_marker = 0, last_marker = 0;
    bool any = false;
    for (Layout_Element& m : page_lines) {
      if (!is_marker(m)) continue;
      double low = 0, high = 0, rule_left = 0, rule_right = 0;
      bool crossed = false;
      for (const Layout_Element& r : page_lines) {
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
      page_lines.push_back(e);
    };
    if (left < first_marker - LAYOUT_TOLERANCE) closing_line(left);
    if (right > last_marker + LAYOUT_TOLERANCE) closing_line(right);
    // Only the lines' order changed.
    std::stable_sort(page_lines.begin(), page_lines.end(), [](const Layout_Element& a, const Layout_Element& b) {
      return compare_layout_keys(sort_key(a, 0), sort_key(b, 0)) < 0;
    });
  }

  void make_tables(const std::vector<Layout_Element>& page_lines) {
    Table_Node* table = nullptr;
    bool in_table = false;
    for (const Layout_Element& e : page_lines) {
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

  // The first table of the page whose band holds both ends of the line.
  Table_Node* band_table(const Layout_Element& e) const {
    for (Smp_Node* n = page_->first_child(); n; n = n->next()) {
      auto* t = static_cast<Table_Node*>(n);
      const auto in_range = [t](double y) { return t->y_min <= y && y <= t->y_max; };
      if (in_range(e.y1) && in_range(e.y2)) return t;
    }
    return nullptr;
  }

  // A note or legend printed in a stroked box beside a table lies in the table's band,
  // yet none of its rules touches the table's: it is no part of the table. Such a box at
  // the left or right end of the band is set apart, so that its edges split no column
  // and its text lies outside the table as unboxed notes do. Boxes that touch the table
  // or share a rule with it, and anything with rules of its own inside, stay in it.
  void set_apart_boxes(const std::vector<Layout_Element>& page_lines, std::vector<bool>& set_apart) {
    std::vector<std::vector<size_t>>& by_table = page_room_.lines_by_table;
    std::vector<Table_Node*>& tables = page_room_.tables;
    tables.clear();
    for (Smp_Node* n = page_->first_child(); n; n = n->next()) tables.push_back(static_cast<Table_Node*>(n));
    if (by_table.size() < tables.size()) by_table.resize(tables.size());
    for (size_t k = 0; k < tables.size(); ++k) by_table[k].clear();
    for (size_t i = 0; i < page_lines.size(); ++i) {
      const Layout_Element& e = page_lines[i];
      if (e.tag != N_LINE || (e.x1 != e.x2 && e.y1 != e.y2)) continue;
      const Table_Node* t = band_table(e);
      if (t == nullptr) continue;
      by_table[std::find(tables.begin(), tables.end(), t) - tables.begin()].push_back(i);
    }
    for (size_t k = 0; k < tables.size(); ++k) set_apart_boxes(*tables[k], by_table[k], page_lines, set_apart);
  }

  static void set_apart_boxes(Table_Node& table, std::vector<size_t>& lines,
                              const std::vector<Layout_Element>& page_lines, std::vector<bool>& set_apart) {
    const auto left = [&](size_t i) { return std::min(page_lines[i].x1, page_lines[i].x2); };
    const auto right = [&](size_t i) { return std::max(page_lines[i].x1, page_lines[i].x2); };
    if (lines.size() < 2) return;
    // A rule from the leftmost end to the rightmost (a table's usual top or bottom) makes
    // all the band's lines one cluster: there is no box beside it.
    double leftmost = left(lines[0]), rightmost = right(lines[0]);
    for (size_t i : lines) {
      leftmost = std::min(leftmost, left(i));
      rightmost = std::max(rightmost, right(i));
    }
    for (size_t i : lines)
      if (left(i) <= leftmost && right(i) >= rightmost) return;
    std::stable_sort(lines.begin(), lines.end(), [&](size_t a, size_t b) { return left(a) < left(b); });
    std::vector<Line_Cluster> clusters;
    for (size_t i : lines) {
      if (clusters.empty() || left(i) > clusters.back().right + LAYOUT_TOLERANCE) {
        clusters.push_back({left(i), right(i), {}});
      }
      clusters.back().right = std::max(clusters.back().right, right(i));
      clusters.back().lines.push_back(i);
    }
    if (clusters.size() < 2) return;
    size_t first = 0, last = clusters.size();
    while (last - first >= 2 && is_plain_box(clusters[last - 1], page_lines)) --last;
    while (last - first >= 2 && is_plain_box(clusters[first], page_lines)) ++first;
    if (first == 0 && last == clusters.size()) return;
    // What stays must still be a ruled table; otherwise the page reads as before.
    bool ruled = false;
    for (size_t c = first; c < last; ++c)
      for (size_t i : clusters[c].lines) ruled = ruled || is_vertical_rule(page_lines[i]);
    if (!ruled) return;
    double top = table.y_max, bottom = table.y_min;
    for (size_t c = 0; c < clusters.size(); ++c) {
      const bool kept = c >= first && c < last;
      for (size_t i : clusters[c].lines) {
        set_apart[i] = !kept;
        if (!kept) continue;
        top = std::min({top, page_lines[i].y1, page_lines[i].y2});
        bottom = std::max({bottom, page_lines[i].y1, page_lines[i].y2});
      }
    }
    // The box's rules no longer widen or lengthen the table box.
    if (first > 0) table.x_min = clusters[first].left;
    if (last < clusters.size()) table.x_max = clusters[last - 1].right;
    table.y_min = std::max(table.y_min, top);
    table.y_max = std::min(table.y_max, bottom);
  }

  // Each table takes its lines at once, in the page's order.
  void attach_lines(const std::vector<Layout_Element>& page_lines, const std::vector<bool>& set_apart) {
    // The tables in the order their first line comes, each with its lines.
    std::vector<Table_Node*>& tables = page_room_.tables;
    std::vector<std::vector<Table_Node::Line>>& lines_of = page_room_.table_lines;
    tables.clear();
    for (size_t i = 0; i < page_lines.size(); ++i) {
      const Layout_Element& e = page_lines[i];
      if (e.tag != N_LINE || set_apart[i]) continue;
      if (e.x1 != e.x2 && e.y1 != e.y2) continue;  // oblique
      Table_Node* t = band_table(e);
      if (t == nullptr) continue;
      size_t k = static_cast<size_t>(std::find(tables.begin(), tables.end(), t) - tables.begin());
      if (k == tables.size()) {
        tables.push_back(t);
        if (lines_of.size() < tables.size()) lines_of.emplace_back();
        lines_of[k].clear();
        lines_of[k].reserve(page_lines.size() - i);  // the lines that may follow, at most
      }
      lines_of[k].emplace_back(e.x1, e.y1, e.x2, e.y2);
    }
    for (size_t k = 0; k < tables.size(); ++k) tables[k]->add_lines(lines_of[k]);
  }

  bool place_words(const std::vector<Layout_Element>& children, int depth) {
    for (const Layout_Element& e : children) {
      if (e.tag != N_TEXT) continue;
      if (!e.str.empty()) place_word(e, e.str);
      if (e.node == nullptr || e.node->first_child() == nullptr || depth >= MAX_NESTING) continue;
      auto inner = sorted_children(*e.node);
      if (!inner) return false;
      if (!place_words(*inner, depth + 1)) return false;
    }
    return true;
  }

  void place_word(const Layout_Element& e, std::string_view str) {
    double y = e.y;
    // A word that continues a line takes the line's y.
    if (e.x > previous_x_ && std::fabs(y - previous_y_) < 0.5 * e.height) y = previous_y_;
    previous_x_ = e.x;
    previous_y_ = y;
    // No-break spaces read as spaces; a word without one is taken as it stands.
    std::string replaced;
    std::string_view text = str;
    if (text.find('\xA0') != std::string_view::npos) {
      replaced = std::string(str);
      std::replace(replaced.begin(), replaced.end(), '\xA0', ' ');
      text = replaced;
    }

    if (append_run(e.x, y, e.width, e.height, text)) return;

    if (page_->first_child() == nullptr)
      page_->add_child(std::make_unique<Table_Node>(page_->width, page_->height));
    auto run = std::make_unique<Text_Node>(e.x, y, e.width, e.height, text);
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
  bool append_run(double x, double y, double width, double height, std::string_view text) {
    Text_Node* r = current_run_;
    if (r == nullptr) return false;
    if (std::fabs(r->y - y) >= LAYOUT_TOLERANCE || x <= r->x) return false;
    const double low = std::min(r->y, y) + LAYOUT_TOLERANCE;
    const double high = std::max(r->y + r->height, y + height) - LAYOUT_TOLERANCE;
    const double run_end = r->x + r->width;
    if (const Table_Node* t = r->table()) {
      for (const Table_Node::Line& l : t->lines) {
        // The gap between run and word is narrow: few lines stand in it, so it is asked first.
        if (!(run_end - LAYOUT_TOLERANCE < l.x1 && l.x1 < x + LAYOUT_TOLERANCE) || !l.is_vertical()) continue;
        const bool in_band = (l.y1 <= low && l.y2 >= high) || (low < l.y1 && l.y1 < high) || (low < l.y2 && l.y2 < high);
        if (in_band) return false;
      }
    }
    // A copy drawn over the run (fake bold), however the producer cut it, is read once.
    if (std::min(run_end, x + width) - x > 0.5 * width && width > 0 && holds_copy(r->text, text)) return true;
    const double gap = x - run_end;
    if (gap >= 0.2 * height) {
      while (!r->text.empty() && static_cast<unsigned char>(r->text.back()) <= ' ') r->text.pop_back();
      r->text += "  ";
    }
    r->text += text;
    r->width = x + width - r->x;
    return true;
  }

  static bool holds_copy(std::string_view run, std::string_view word) {
    auto bare = [](std::string_view t) {
      std::string out;
      for (char c : t)
        if (static_cast<unsigned char>(c) > ' ') out += c;
      return out;
    };
    const std::string w = bare(word);
    return !w.empty() && bare(run).find(w) != std::string::npos;
  }

  Pdf_Xml_Tree& tree_;
  Attribute_Reader numbers_;
  struct Told_Page {
    bool page = false;    // elements are being told of the page whose bytes come next
    bool usable = false;  // and they can be taken for its bytes
    double width = 0, height = 0;
    Page_Elements elements;                       // in the order written
    std::vector<Layout_Sort_Key> keys;            // of the elements, in the order written
    size_t most = 0;                              // elements of the largest page so far
    std::vector<Layout_Sort_Key> line_keys;       // the lines' keys, being sorted
    Text_Blocks text_blocks;                      // the texts' strs
  } told_;
  std::vector<Layout_Element> sort_room_;  // the sort's room, kept from page to page
  // The room the laying out of a page works in, kept from page to page: taken anew for
  // each page, its arrays went through the heap (and grew in steps) every time.
  struct Page_Room {
    std::vector<bool> set_apart;                          // by page line
    std::vector<Table_Node*> tables;                      // not owned: the page's tables
    std::vector<std::vector<size_t>> lines_by_table;      // page lines in the band of each table
    std::vector<std::vector<Table_Node::Line>> table_lines;  // the lines each table takes
  } page_room_;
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

void Pdf_Xml_Tree::clear_pages() {
  Pdf_Xml_Node* root = root_node();
  while (Smp_Node* child = root->first_child()) delete child;
  page_count_ = 0;
}

Kv_Status Pdf_Xml_Tree::read(const char* data, std::size_t length, bool from_file) {
  Pdf_Xml_Node* root = root_node();
  clear_pages();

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

  build_cells_and_columns();
  if (loader.cancelled) return Kv_Status::failure(Kv_Status_Kind::cancelled, {});
  return Kv_Status::success();
}

void Pdf_Xml_Tree::build_cells_and_columns() {
  for (Smp_Node* page = root_node()->first_child(); page; page = page->next()) build_cells_and_columns(*page);
}

void Pdf_Xml_Tree::build_cells_and_columns(Smp_Node& page) {
  // Runs hang under the tables of the pages: each table's bounding lines are taken once
  // for its runs, and its columns follow from their cells.
  for (Smp_Node* n = page.first_child(); n; n = n->next()) {
    auto* node = static_cast<Pdf_Xml_Node*>(n);
    if (node->kind != PXK_TABLE) continue;
    auto* table = static_cast<Table_Node*>(node);
    if (table->first_child() != nullptr) {
      Table_Node::Bounding_Lines bounding = table->bounding_lines();
      for (Smp_Node* r = table->first_child(); r; r = r->next()) {
        auto* run = static_cast<Pdf_Xml_Node*>(r);
        if (run->kind == PXK_TEXT) table->cell_bounds(*static_cast<Text_Node*>(run), bounding);
      }
    }
    table->build_columns();
  }
}

Layout_Page_Builder::Layout_Page_Builder(Pdf_Xml_Tree& tree, std::string_view name)
    : tree_(tree), loader_(std::make_unique<Pdf_Xml_Loader>(tree)) {
  tree_.clear_pages();
  tree_.file_name_ = std::string(name);
}

Layout_Page_Builder::~Layout_Page_Builder() = default;

Layout_Element_Sink& Layout_Page_Builder::elements() { return *loader_; }

int Layout_Page_Builder::pages_from_bytes() const { return loader_->pages_from_bytes; }

void Layout_Page_Builder::add_page(std::string_view page_xml) {
  if (failed_) return;
  try {
    Smp_Node* const before = tree_.root_node()->last_child();
    failed_ = !loader_->take_written_page(page_xml);
    Smp_Node* const page = tree_.root_node()->last_child();
    if (failed_ || page == before) return;  // failed, or cancelled
    Pdf_Xml_Tree::build_cells_and_columns(*page);
    if (page_built) page_built(*static_cast<Pdf_Xml_Node*>(page));
  } catch (const std::bad_alloc&) {
    failed_ = true;
  }
}

Kv_Status Layout_Page_Builder::finish(int page_count) {
  tree_.page_count_ = page_count;
  if (loader_->cancelled) return Kv_Status::failure(Kv_Status_Kind::cancelled, {});
  return Kv_Status::success();
}

No_Rows_Reason why_no_table_rows(const Pdf_Xml_Tree& tree) {
  No_Rows_Census census;
  if (const Smp_Node* root = tree.root())  // none once the tree is cleared: no pages
    for (const Smp_Node* page = root->first_child(); page; page = page->next()) census.count_page(*page);
  return census.reason();
}

void No_Rows_Census::count_page(const Smp_Node& page) {
  const Smp_Node* const end = page.next_skip_children();
  for (const Smp_Node* n = &page; n != end; n = n->next_in_tree()) {
    // Asked before every recognition: a page, a text and a ruled table seen, no reason
    // can follow.
    if (pages_ && texts_ && ruled_tables_) return;
    const auto* node = static_cast<const Pdf_Xml_Node*>(n);
    if (node->kind == PXK_PAGE) ++pages_;
    if (node->kind == PXK_TEXT) ++texts_;
    if (node->kind != PXK_TABLE) continue;
    const auto& lines = static_cast<const Table_Node*>(node)->lines;
    if (std::any_of(lines.begin(), lines.end(), [](const Table_Node::Line& l) { return l.is_vertical(); }))
      ++ruled_tables_;
  }
}

No_Rows_Reason No_Rows_Census::reason() const {
  if (pages_ == 0) return No_Rows_Reason::no_pages;
  if (texts_ == 0) return No_Rows_Reason::no_text;
  if (ruled_tables_ == 0) return No_Rows_Reason::no_ruled_table;
  return No_Rows_Reason::unknown;
}
