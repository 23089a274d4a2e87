#include "kv/kvtxlib/xml_tree.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kv/kvtxlib/kv_log.h"
#include "kv/kvtxlib/xml_encoding.h"

namespace {

const char* skip_c_space(const char* s) {
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\v' || *s == '\f') ++s;
  return s;
}

// The number at the start of s as "%d" reads it: leading white space, an optional sign,
// digits. false when there are no digits or the value does not fit an int.
bool scan_int(const char* s, int* out) {
  if (s == nullptr) return false;
  s = skip_c_space(s);
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  if (*s < '0' || *s > '9') return false;
  long long value = 0;
  const char* end = s + std::strlen(s);
  auto [next, error] = std::from_chars(s, end, value);
  (void)next;
  if (error != std::errc()) return false;
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  *out = static_cast<int>(value);
  return true;
}

// Digits with at most one point and no exponent, as the layout writer prints its
// coordinates: a mantissa of up to 15 digits is exact in a double, and so is a power of
// ten up to 10^22, so their quotient is the correctly rounded value from_chars gives.
// false for anything else (no digits, more of them, an exponent), which from_chars reads.
bool scan_plain_decimal(const char* s, double* out) {
  static constexpr double powers_of_ten[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::uint64_t mantissa = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (;; ++s) {
    if (*s >= '0' && *s <= '9') {
      if (++digits > 15) return false;
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*s - '0');
      if (point) ++decimals;
    } else if (*s == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0 || *s == 'e' || *s == 'E') return false;
  *out = static_cast<double>(mantissa) / powers_of_ten[decimals];
  return true;
}

// The number at the start of s as "%lf" reads it in the C locale ('.' as the decimal
// point, exponents, inf and nan); false when s does not start with a number.
bool scan_double(const char* s, double* out) {
  if (s == nullptr) return false;
  s = skip_c_space(s);
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  if (*s == '+' || *s == '-') return false;
  double value = 0;
  if (scan_plain_decimal(s, &value)) {
    *out = negative ? -value : value;
    return true;
  }
  const char* end = s + std::strlen(s);
  auto [next, error] = std::from_chars(s, end, value, std::chars_format::general);
  if (next == s) return false;  // no number at all
  // Out of range: from_chars leaves value alone; %lf gives the infinity or zero.
  if (error == std::errc::result_out_of_range) {
    const char* e = s;
    while (e < end && *e != 'e' && *e != 'E') ++e;
    const bool tiny = e < end && e[1] == '-';
    value = tiny ? 0.0 : HUGE_VAL;
  } else if (error != std::errc()) {
    return false;
  }
  *out = negative ? -value : value;
  return true;
}

}  // namespace

// --- Xml_Tree_Node -------------------------------------------------------------------

Xml_Tree_Node::Xml_Tree_Node(const Xml_Name_Map* names) : names_(names) {}
Xml_Tree_Node::Xml_Tree_Node(const Xml_Tree& tree) : names_(&tree.names()) {}

Xml_Tree_Node::~Xml_Tree_Node() { clear(); }

Xml_Tree_Node* Xml_Tree_Node::first_child() const { return static_cast<Xml_Tree_Node*>(Smp_Node::first_child()); }
Xml_Tree_Node* Xml_Tree_Node::next() const { return static_cast<Xml_Tree_Node*>(Smp_Node::next()); }
Xml_Tree_Node* Xml_Tree_Node::parent() const { return static_cast<Xml_Tree_Node*>(Smp_Node::parent()); }

const char* Xml_Tree_Node::name() const {
  if (tag_ >= 0 && names_ != nullptr) {
    const char* name = names_->name_of(tag_);
    if (name != nullptr) return name;
  }
  return kept_name_.c_str();
}

const char* Xml_Tree_Node::text() const { return has_text_ ? text_.c_str() : nullptr; }

const char* Xml_Tree_Node::attr(int id) const {
  for (uint32_t i = 0; i < attributes_.count(); ++i) {
    const ATTRIB* a = attributes_[i];
    if (a->id == id) return a->value;
  }
  return nullptr;
}

const char* Xml_Tree_Node::attr_name(const ATTRIB& attribute) const {
  if (attribute.id >= 0 && names_ != nullptr) {
    const char* name = names_->name_of(attribute.id);
    if (name != nullptr) return name;
  }
  return attribute.name != nullptr ? attribute.name : "";
}

const char* Xml_Tree_Node::attr_by_name(const char* name) const {
  if (name == nullptr) return nullptr;
  for (uint32_t i = 0; i < attributes_.count(); ++i) {
    const ATTRIB* a = attributes_[i];
    if (std::strcmp(attr_name(*a), name) == 0) return a->value;
  }
  return nullptr;
}

int Xml_Tree_Node::attr_int(int id, int def) const {
  int value = def;
  return scan_int(attr(id), &value) ? value : def;
}

int Xml_Tree_Node::attr_int_by_name(const char* name, int def) const {
  int value = def;
  return scan_int(attr_by_name(name), &value) ? value : def;
}

double Xml_Tree_Node::attr_double(int id, double def) const {
  double value = def;
  return scan_double(attr(id), &value) ? value : def;
}

std::unique_ptr<char[]> Xml_Tree_Node::attr_dup(int id) const {
  const char* value = attr(id);
  if (value == nullptr) return nullptr;
  const size_t size = std::strlen(value) + 1;
  auto copy = std::make_unique<char[]>(size);
  std::memcpy(copy.get(), value, size);
  return copy;
}

int Xml_Tree_Node::attr_count() const { return static_cast<int>(attributes_.count()); }

const ATTRIB& Xml_Tree_Node::attr_at(int index) const { return *attributes_[static_cast<uint32_t>(index)]; }

void Xml_Tree_Node::set_name(const char* name) {
  const int id = names_ != nullptr ? names_->id_of(name) : -1;
  tag_ = id;
  if (id >= 0) {
    kept_name_.clear();
    return;
  }
  kept_name_.assign(name);
}

void Xml_Tree_Node::set_tag(int id) {
  tag_ = id;
  kept_name_.clear();
}

void Xml_Tree_Node::set_text(const char* text) {
  if (text == nullptr) {
    set_text_cp1250(nullptr);
    return;
  }
  set_text_cp1250(xml_convert_input(text).c_str());
}

void Xml_Tree_Node::set_text_cp1250(const char* text) {
  has_text_ = text != nullptr;
  text_.assign(text);
}

void Xml_Tree_Node::add_attr(const char* name, const char* value) {
  append_attr(name, xml_convert_input(value != nullptr ? value : ""));
}

void Xml_Tree_Node::add_attr_cp1250(const char* name, const char* value) {
  append_attr(name, value != nullptr ? value : "");
}

size_t Xml_Tree_Node::store_attr_text(std::string_view text) {
  const size_t need = text.size() + 1;
  if (attr_text_capacity_ - attr_text_used_ < need) {
    size_t capacity = std::max<size_t>(attr_text_capacity_ * 2, 64);
    if (capacity - attr_text_used_ < need) capacity = attr_text_used_ + need;
    const uintptr_t old_base = reinterpret_cast<uintptr_t>(attr_text_);
    char* block = static_cast<char*>(std::realloc(attr_text_, capacity));
    if (block == nullptr) throw std::bad_alloc();
    // The records point into the block, which may have moved.
    for (uint32_t i = 0; i < attributes_.count(); ++i) {
      ATTRIB* a = attributes_[i];
      a->value = block + (reinterpret_cast<uintptr_t>(a->value) - old_base);
      if (a->name != nullptr) a->name = block + (reinterpret_cast<uintptr_t>(a->name) - old_base);
    }
    attr_text_ = block;
    attr_text_capacity_ = capacity;
  }
  const size_t offset = attr_text_used_;
  if (!text.empty()) std::memcpy(attr_text_ + offset, text.data(), text.size());
  attr_text_[offset + text.size()] = 0;
  attr_text_used_ += need;
  return offset;
}

void Xml_Tree_Node::append_attr(const char* name, std::string_view value) {
  if (name == nullptr) name = "";
  ATTRIB a{};
  a.id = names_ != nullptr ? names_->id_of(name) : -1;
  // Room in the records first, so that a failure leaves the node as it was (texts
  // stored before a failure would only be waste in the block).
  if (attributes_.count() >= attributes_.capacity()) {
    attributes_.grow(attributes_.count() ? 2 * attributes_.count() : attributes_.step());
  }
  const size_t value_offset = store_attr_text(value);
  const size_t name_offset = a.id < 0 ? store_attr_text(name) : 0;
  a.value = attr_text_ + value_offset;
  if (a.id < 0) a.name = attr_text_ + name_offset;
  attributes_.add(a);
}

void Xml_Tree_Node::clear() {
  kept_name_.clear();
  text_.clear();
  has_text_ = false;
  attributes_.set_count(0);
  std::free(attr_text_);
  attr_text_ = nullptr;
  attr_text_used_ = 0;
  attr_text_capacity_ = 0;
  tag_ = XML_TAG_UNKNOWN;
}

std::string Xml_Tree_Node::dump_line() const {
  std::string line(static_cast<size_t>(depth() + 1) * 3, ' ');
  line += kept_name_.is_empty() ? "NULL" : kept_name_.c_str();
  for (uint32_t i = 0; i < attributes_.count(); ++i) {
    const ATTRIB* a = attributes_[i];
    line += ' ';
    line += a->name != nullptr ? a->name : "NULL";
    line += '=';
    line += a->value;
  }
  if (has_text_) {
    line += "  ";
    line += text_.c_str();
  }
  return line;
}

void Xml_Tree_Node::dump() const { log_printf("%s\n", dump_line().c_str()); }

// --- Xml_Tree ------------------------------------------------------------------------

Xml_Tree::Xml_Tree(const char* const* names, int count, bool flag) : names_(names, count), flag_(flag) {}

// The nodes refer to names_, so they go first.
Xml_Tree::~Xml_Tree() { clear(); }

Xml_Tree_Node* Xml_Tree::root() const { return static_cast<Xml_Tree_Node*>(Smp_Tree::root()); }

// --- Numbers -------------------------------------------------------------------------

int xml_atoi(const char* s) {
  int value = 0;
  return scan_int(s, &value) ? value : 0;
}

double xml_atof(const char* s) {
  double value = 0.0;
  return scan_double(s, &value) ? value : 0.0;
}

bool xml_scan_int(const char* s, int* out) { return scan_int(s, out); }

bool xml_scan_double(const char* s, double* out) { return scan_double(s, out); }
