#include "kv/kvtxlib/xml_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "kv/kvtxlib/kv_cstr.h"
#include "kv/kvtxlib/xml_encoding.h"
#include "platform/win/codepage.h"
#include "platform/win/file_system.h"
#include "platform/win/path.h"

namespace {

// Bytes of the document with the position the messages report: line = line feeds read
// so far, column = characters read since the last one. CR bytes are skipped, so CR LF
// and LF read alike.
class Character_Reader {
public:
  Character_Reader(const char* data, size_t length) : pos_(data), end_(data + length) {}

  bool get(unsigned char& c) {
    while (pos_ < end_) {
      c = static_cast<unsigned char>(*pos_++);
      if (c == '\r') continue;
      if (c == '\n') {
        ++line_;
        column_ = 0;
      } else {
        ++column_;
      }
      return true;
    }
    return false;
  }

  // The run of bytes from here on that plain[] admits (a table that admits no CR or LF,
  // so only the column moves).
  std::string_view take_run(const bool* plain) {
    const char* start = pos_;
    while (pos_ < end_ && plain[static_cast<unsigned char>(*pos_)]) ++pos_;
    column_ += static_cast<int>(pos_ - start);
    return {start, static_cast<size_t>(pos_ - start)};
  }

  // Passes over everything before the next c (or the end), counting lines and columns as
  // get() would.
  void skip_to(char c) {
    const char* stop = static_cast<const char*>(std::memchr(pos_, c, static_cast<size_t>(end_ - pos_)));
    if (stop == nullptr) stop = end_;
    const char* line_start = pos_;
    for (const char* lf = pos_; (lf = static_cast<const char*>(std::memchr(lf, '\n', static_cast<size_t>(stop - lf)))) != nullptr; ++lf) {
      ++line_;
      column_ = 0;
      line_start = lf + 1;
    }
    column_ += static_cast<int>((stop - line_start) - std::count(line_start, stop, '\r'));
    pos_ = stop;
  }

  int line() const { return line_; }
  int column() const { return column_; }

private:
  const char* pos_;
  const char* end_;
  int line_ = 0;
  int column_ = 0;
};

// Text being collected for a value or an element. Bytes are in the document's encoding
// and converted when the text is taken; characters given by reference are converted at
// once, so they survive whatever the encoding.
class Text_Collector {
public:
  void add(char c) { raw_.push_back(c); }
  void add(std::string_view run) { raw_.append(run); }
  void add_code_point(char32_t code) {
    converted_ += xml_convert_input(raw_);
    raw_.clear();
    // A character of the code page is that character (what the writers put as a reference
    // for a character the declared encoding lacks); any other gets its best fit.
    if (const int byte = win::unicode_to_cp1250(code); byte >= 0) {
      converted_.push_back(static_cast<char>(byte));
      return;
    }
    std::string utf8;
    win::append_utf8(utf8, code);
    converted_ += xml_utf8_to_cp1250(utf8);
  }
  bool empty() const { return raw_.empty() && converted_.empty(); }
  // The Windows-1250 text into out (whose room is reused), and the collector empties.
  const std::string& take_into(std::string& out) {
    out.assign(converted_);
    if (is_ascii(raw_)) {
      out.append(raw_);  // every encoding reads ASCII as it stands
    } else {
      out.append(xml_convert_input(raw_));
    }
    clear();
    return out;
  }
  void clear() {
    raw_.clear();
    converted_.clear();
  }

private:
  static bool is_ascii(std::string_view text) {
    unsigned char any = 0;
    for (const char ch : text) any |= static_cast<unsigned char>(ch);
    return any < 0x80;
  }

  std::string raw_;        // document bytes not converted yet
  std::string converted_;  // Windows-1250 text before raw_
};

bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Bytes that a state only appends (or passes over), read as whole runs. None admits CR
// or LF, which move the line.
struct Plain_Tables {
  bool content[256] = {};     // text after its first character
  bool value[256] = {};       // attribute value
  bool tag_name[256] = {};    // a name that does not start with '!'
  bool attr_name[256] = {};
  bool close_name[256] = {};

  Plain_Tables() {
    for (int c = 0; c < 256; ++c) {
      const bool line = c == '\r' || c == '\n';
      const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
      content[c] = !line && c != '<' && c != '&' && c != 0;
      value[c] = !line && c != '"' && c != '\'' && c != '&' && c != '\t' && c != 0;
      tag_name[c] = !space && c != '>' && c != '/' && c != '?';
      attr_name[c] = !space && c != '=' && c != '"' && c != '\'' && c != '<' && c != '>' && c != '/' && c != '?';
      close_name[c] = !line && c != '>';
    }
  }
};

const Plain_Tables plain_tables;

constexpr size_t max_entity_name = 32;  // longer than any entity or reference we decode

class Xml_Parser {
public:
  Xml_Parser(Xml_Tree* tree, const char* data, size_t length, std::span<const int> stop_ids,
             const Xml_Child_Handler& on_child)
      : tree_(tree), reader_(data, length), stop_ids_(stop_ids), on_child_(on_child) {}

  void run() {
    unsigned char c;
    while (!done_) {
      take_plain_run();
      if (!reader_.get(c)) break;
      step(c);
    }
    if (!done_) fail("Missing end tag near line %d, column %d\n");
  }

private:
  enum class State {
    before_element,   // nothing read yet for the document element: only '<' matters
    after_lt,
    tag_name,
    attrs,
    attr_name,
    after_attr_name,
    after_equals,
    attr_value,
    content,          // text before the element's first child
    after_child,      // text after a child is not kept: only '<' matters
    entity,
    close_tag,
    after_slash,
    comment,
    cdata,
    doctype,
    pi_skip,          // rest of a processing instruction up to "?>"
  };

  // detail (an entity or tag name from the document) is cut short so that the message
  // keeps its position whatever the input holds.
  [[noreturn]] void fail(const char* format, const char* detail = nullptr) {
    std::string shown = detail != nullptr ? std::string(detail).substr(0, 64) : std::string();
    char message[256];
    if (detail != nullptr) {
      std::snprintf(message, sizeof message, format, shown.c_str(), reader_.line(), reader_.column());
    } else {
      std::snprintf(message, sizeof message, format, reader_.line(), reader_.column());
    }
    throw Xml_Exception(message, reader_.line(), reader_.column());
  }

  // What step() would do byte by byte where a state only collects or passes over bytes.
  void take_plain_run() {
    switch (state_) {
      case State::before_element:
      case State::after_child:
        reader_.skip_to('<');
        return;
      case State::content:
        if (!text_.empty()) text_.add(reader_.take_run(plain_tables.content));  // leading blanks are past
        return;
      case State::attr_value:
        value_.add(reader_.take_run(plain_tables.value));
        return;
      case State::tag_name:
        if (name_[0] != '!') name_.append(reader_.take_run(plain_tables.tag_name));
        return;
      case State::attr_name:
        attr_name_.append(reader_.take_run(plain_tables.attr_name));
        return;
      case State::close_tag:
        name_.append(reader_.take_run(plain_tables.close_name));
        return;
      default:
        return;
    }
  }

  [[noreturn]] void fail_unexpected() { fail("Unexpected character near line %d, column %d\n"); }

  Xml_Tree_Node* attr_target() const { return in_pi_ ? pi_node_.get() : current_; }

  bool is_stop_id(int id) const { return std::find(stop_ids_.begin(), stop_ids_.end(), id) != stop_ids_.end(); }

  // The name of a start tag is complete: the element (or processing instruction) exists.
  void start_element() {
    if (in_pi_) {
      pi_node_ = std::make_unique<Xml_Tree_Node>(&tree_->names());
      pi_node_->set_name(name_.c_str());
      return;
    }
    if (current_ != nullptr && current_->depth() + 1 >= XML_MAX_DEPTH) {
      fail("Elements nested too deeply near line %d, column %d\n");
    }
    auto node = std::make_unique<Xml_Tree_Node>(&tree_->names());
    node->set_name(name_.c_str());
    if (current_ == nullptr) {
      current_ = tree_->add(std::move(node));
    } else {
      commit_text();
      current_ = current_->add_child(std::move(node));
    }
    text_.clear();
  }

  void commit_text() {
    if (current_ != nullptr && state_before_child_ == State::content && !text_.empty()) {
      current_->set_text_cp1250(text_.take_into(scratch_).c_str());
    }
    text_.clear();
  }

  void end_element() {
    Xml_Tree_Node* ended = current_;
    Xml_Tree_Node* parent = ended->parent();
    current_ = parent;
    if (parent == nullptr) {
      done_ = true;
      return;
    }
    state_ = State::after_child;
    state_before_child_ = State::after_child;
    if (on_child_ && parent->parent() == nullptr) {
      on_child_(*ended);
      delete ended;
    }
  }

  // After '<' in the element's content, after a child or before the document element.
  void begin_markup() {
    resume_ = state_;
    state_before_child_ = state_;
    in_pi_ = false;
    name_.clear();
    state_ = State::after_lt;
  }

  void end_markup() { state_ = resume_; }

  void end_processing_instruction() {
    // Only the document's own declaration names its encoding.
    if (pi_node_ && current_ == nullptr && equal_ignoring_ascii_case(pi_node_->name(), "xml")) {
      const char* encoding = pi_node_->attr_by_name("encoding");
      Xml_Encoding mode;
      if (encoding != nullptr && xml_encoding_from_name(encoding, &mode)) xml_set_encoding(mode);
    }
    pi_node_.reset();
    in_pi_ = false;
    end_markup();
  }

  void end_cdata() {
    std::string text = markup_.substr(0, markup_.size() - 2);
    auto node = std::make_unique<Xml_Tree_Node>(&tree_->names());
    node->set_tag(XML_TAG_CDATA);
    node->set_text(text.c_str());
    if (current_ == nullptr) {
      tree_->add(std::move(node));  // a CDATA section in place of the document element
      done_ = true;
      return;
    }
    commit_text();
    current_->add_child(std::move(node));
    state_ = State::after_child;
    state_before_child_ = State::after_child;
  }

  void decode_entity(Text_Collector& out) {
    const std::string& e = entity_;
    static constexpr struct { const char* name; char c; } named[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& n : named) {
      if (equal_ignoring_ascii_case(e, n.name)) {
        out.add(n.c);
        return;
      }
    }
    if (e.empty() || e[0] != '#') fail("Unknown entity: %s; near line %d, column %d\n", e.c_str());
    // A reference that is no number, or out of Unicode's range, adds nothing.
    long long code = 0;
    size_t i = 1;
    const bool hex = i < e.size() && (e[i] == 'x' || e[i] == 'X');
    if (hex) ++i;
    for (; i < e.size(); ++i) {
      const char d = e[i];
      int digit;
      if (d >= '0' && d <= '9') digit = d - '0';
      else if (hex && d >= 'a' && d <= 'f') digit = d - 'a' + 10;
      else if (hex && d >= 'A' && d <= 'F') digit = d - 'A' + 10;
      else break;
      code = code * (hex ? 16 : 10) + digit;
      if (code > 0x10FFFF) return;
    }
    if (code <= 0 || (code >= 0xD800 && code <= 0xDFFF)) return;
    if (code < 0x80) {
      out.add(static_cast<char>(code));
      return;
    }
    out.add_code_point(static_cast<char32_t>(code));
  }

  void step(unsigned char c) {
    switch (state_) {
      case State::before_element:
      case State::after_child:
        if (c == '<') begin_markup();
        return;

      case State::content:
        if (c == '<') {
          begin_markup();
          return;
        }
        if (c == '&') {
          entity_.clear();
          entity_return_ = State::content;
          state_ = State::entity;
          return;
        }
        if (text_.empty() && is_space(c)) return;  // leading blanks are dropped
        if (c == '\n') text_.add('\r');
        if (c != 0) text_.add(static_cast<char>(c));
        return;

      case State::after_lt:
        if (c == '/') {
          commit_text();
          name_.clear();
          state_ = State::close_tag;
          return;
        }
        if (c == '?') {
          in_pi_ = true;
          return;
        }
        if (is_space(c) || c == '>') fail_unexpected();
        name_.assign(1, static_cast<char>(c));
        state_ = State::tag_name;
        return;

      case State::tag_name:
        if (name_ == "!-" && c == '-') {
          markup_.clear();
          state_ = State::comment;
          return;
        }
        if (name_ == "![CDATA" && c == '[') {
          markup_.clear();
          state_ = State::cdata;
          return;
        }
        if (name_ == "!DOCTYP" && c == 'E') {
          state_ = State::doctype;
          return;
        }
        if (in_pi_ && c == '?') {
          start_element();
          state_ = State::pi_skip;
          pi_question_ = true;
          return;
        }
        if (is_space(c)) {
          start_element();
          state_ = State::attrs;
          return;
        }
        if (c == '>') {
          start_element();
          if (in_pi_) {
            end_processing_instruction();
            return;
          }
          state_ = State::content;
          state_before_child_ = State::content;
          if (!stop_ids_.empty() && is_stop_id(current_->tag())) done_ = true;
          return;
        }
        if (c == '/') {
          start_element();
          if (in_pi_) {
            state_ = State::pi_skip;
            pi_question_ = false;
            return;
          }
          state_ = State::after_slash;
          return;
        }
        name_.push_back(static_cast<char>(c));
        return;

      case State::attrs:
        if (is_space(c)) return;
        if (in_pi_) {
          if (c == '?' || c == '>') {
            if (c == '>') {
              end_processing_instruction();
              return;
            }
            state_ = State::pi_skip;
            pi_question_ = true;
            return;
          }
        } else {
          if (c == '>') {
            state_ = State::content;
            state_before_child_ = State::content;
            return;
          }
          if (c == '/') {
            state_ = State::after_slash;
            return;
          }
        }
        if (c == '=' || c == '"' || c == '\'' || c == '<' || c == '/' || c == '>') {
          unexpected_in_attributes(c);
          return;
        }
        attr_name_.assign(1, static_cast<char>(c));
        state_ = State::attr_name;
        return;

      case State::attr_name:
        if (is_space(c)) {
          state_ = State::after_attr_name;
          return;
        }
        if (c == '=') {
          state_ = State::after_equals;
          return;
        }
        if (c == '"' || c == '\'' || c == '<' || c == '>' || c == '/' || (in_pi_ && c == '?')) {
          unexpected_in_attributes(c);
          return;
        }
        attr_name_.push_back(static_cast<char>(c));
        return;

      case State::after_attr_name:
        if (is_space(c)) return;
        if (c == '=') {
          state_ = State::after_equals;
          return;
        }
        unexpected_in_attributes(c);
        return;

      case State::after_equals:
        if (is_space(c)) return;
        if (c == '"' || c == '\'') {
          quote_ = static_cast<char>(c);
          value_.clear();
          state_ = State::attr_value;
          return;
        }
        unexpected_in_attributes(c);
        return;

      case State::attr_value:
        if (c == static_cast<unsigned char>(quote_)) {
          attr_target()->add_attr_cp1250(attr_name_.c_str(), value_.take_into(scratch_).c_str());
          state_ = State::attrs;
          return;
        }
        if (c == '&') {
          entity_.clear();
          entity_return_ = State::attr_value;
          state_ = State::entity;
          return;
        }
        if (c == '\n') {
          value_.add('\r');
          value_.add('\n');
          return;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == 0) {
          value_.add(' ');
          return;
        }
        value_.add(static_cast<char>(c));
        return;

      case State::entity:
        if (c == ';') {
          decode_entity(entity_return_ == State::content ? text_ : value_);
          state_ = entity_return_;
          return;
        }
        if (entity_.size() >= max_entity_name) fail("Unknown entity: %s; near line %d, column %d\n", entity_.c_str());
        entity_.push_back(static_cast<char>(c));
        return;

      case State::close_tag:
        if (c != '>') {
          name_.push_back(static_cast<char>(c));
          return;
        }
        while (!name_.empty() && is_space(static_cast<unsigned char>(name_.back()))) name_.pop_back();
        if (current_ == nullptr || !equal_ignoring_ascii_case(name_, current_->name())) {
          fail("Mismatched close tag near line %d, column %d\n");
        }
        end_element();
        return;

      case State::after_slash:
        if (c != '>') fail("Expected > for tag <%s/> near line %d, column %d\n", current_->name());
        end_element();
        return;

      case State::comment:
        if (c == '>' && markup_.size() >= 2 && markup_.compare(markup_.size() - 2, 2, "--") == 0) {
          markup_.clear();
          end_markup();
          return;
        }
        // Only the last two characters matter for the end of a comment.
        if (markup_.size() >= 2) markup_.erase(0, markup_.size() - 1);
        markup_.push_back(static_cast<char>(c));
        return;

      case State::cdata:
        if (c == '>' && markup_.size() >= 2 && markup_.compare(markup_.size() - 2, 2, "]]") == 0) {
          end_cdata();
          return;
        }
        markup_.push_back(static_cast<char>(c));
        return;

      case State::doctype:
        if (c == '>') end_markup();
        return;

      case State::pi_skip:
        if (c == '>' && pi_question_) {
          end_processing_instruction();
          return;
        }
        pi_question_ = c == '?';
        return;
    }
  }

  // Attribute syntax broken: an error in a start tag; inside a processing instruction
  // (which need not hold attributes at all) the rest of it is skipped.
  void unexpected_in_attributes(unsigned char c) {
    if (!in_pi_) fail_unexpected();
    if (c == '>') {
      end_processing_instruction();
      return;
    }
    state_ = State::pi_skip;
    pi_question_ = c == '?';
  }

  Xml_Tree* tree_;
  Character_Reader reader_;
  std::span<const int> stop_ids_;
  const Xml_Child_Handler& on_child_;
  bool done_ = false;

  State state_ = State::before_element;
  State resume_ = State::before_element;       // where a comment or declaration returns to
  State state_before_child_ = State::before_element;  // content: the current text is kept
  State entity_return_ = State::content;

  Xml_Tree_Node* current_ = nullptr;           // element being read; not owned (the tree holds it)
  std::unique_ptr<Xml_Tree_Node> pi_node_;     // name and attributes of a processing instruction
  bool in_pi_ = false;
  bool pi_question_ = false;                   // the last character of the instruction was '?'

  std::string name_;                           // tag name being read
  std::string attr_name_;
  std::string entity_;
  std::string markup_;                         // comment tail, CDATA text
  char quote_ = '"';
  Text_Collector text_;
  Text_Collector value_;
  std::string scratch_;                        // a text or value on its way into the tree
};

// Keeps the tree's count from being adjusted node by node while the parse links nodes;
// the last end_update counts once, also when the parse fails.
class Update_Lock {
public:
  explicit Update_Lock(Xml_Tree* tree) : tree_(tree) { tree_->begin_update(); }
  ~Update_Lock() { tree_->end_update(); }
  Update_Lock(const Update_Lock&) = delete;
  Update_Lock& operator=(const Update_Lock&) = delete;

private:
  Xml_Tree* tree_;
};

bool read_posix(Xml_Tree* tree, const std::string& posix_path, std::span<const int> stop_ids,
                const Xml_Child_Handler& on_child) {
  // Only a regular file: a FIFO put in its place must not hang the program.
  std::string bytes;
  if (win::read_regular_file(posix_path, bytes) != 0) return false;
  return xml_parse_buffer(tree, bytes.data(), bytes.size(), stop_ids, on_child);
}

}  // namespace

bool xml_parse_buffer(Xml_Tree* tree, const char* data, std::size_t length, std::span<const int> stop_ids,
                      const Xml_Child_Handler& on_child) {
  xml_set_encoding(Xml_Encoding::utf_8);
  Update_Lock lock(tree);
  Xml_Parser parser(tree, data, length, stop_ids, on_child);
  parser.run();
  return true;
}

bool xml_read_file(Xml_Tree* tree, std::u16string_view wide_path, std::span<const int> stop_ids,
                   const Xml_Child_Handler& on_child) {
  return read_posix(tree, win::posix_path(wide_path), stop_ids, on_child);
}

bool xml_read_file(Xml_Tree* tree, std::string_view cp1250_path, std::span<const int> stop_ids,
                   const Xml_Child_Handler& on_child) {
  return read_posix(tree, win::posix_path(cp1250_path), stop_ids, on_child);
}
