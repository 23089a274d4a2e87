#include "kv/kvtxlib/xml_writer.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kv/kvtxlib/kv_numtext.h"
#include "platform/win/atomic_file.h"
#include "platform/win/path.h"

namespace {

// The one open document. Bytes collect in pending and go to the file in large pieces;
// the file keeps the first failure, which xml_close_output reports.
struct Xml_Output {
  win::Atomic_File file;
  // Only the names of ids are asked for: the caller's table as it stands (a map of the
  // ids of names would be sorted anew for every file).
  const char* const* names = nullptr;
  int name_count = 0;
  Xml_Name_Callback name_of = nullptr;
  // The length of each name of the table that holds no line feed, measured when the
  // document opens; -1 a name written byte by byte.
  std::vector<int> name_lengths;
  // Per id of the table: the blank, name, '=' and opening quote an attribute starts with,
  // made at its first use (empty until then).
  std::vector<std::string> attr_heads;
  Xml_Encoding encoding = Xml_Encoding::none;  // as declared; later mode changes do not apply
  std::array<std::string, 128> high_forms;     // bytes from 0x80 on as the encoding writes them
  int level = 0;                               // open elements
  std::string pending;
};

std::unique_ptr<Xml_Output> output;

constexpr size_t flush_threshold = 64 * 1024;

void flush_pending() {
  if (!output || output->pending.empty()) return;
  // A failed write is remembered by the file and reported by the commit.
  (void)output->file.write(output->pending);
  output->pending.clear();
}

// Every piece that may be long ends in this check; the few bytes of a tag's frame are
// appended without it, so pending may pass the threshold by a tag's frame.
void flush_if_full() {
  if (output->pending.size() >= flush_threshold) flush_pending();
}

// The file is written as in text mode: every line feed becomes CR LF.
void put_byte(char c) {
  if (c == '\n') output->pending.push_back('\r');
  output->pending.push_back(c);
  flush_if_full();
}

// As put_byte for each byte, the runs between line feeds appended whole.
void put_text(std::string_view text) {
  while (!text.empty()) {
    const size_t line_feed = text.find('\n');
    const std::string_view run = text.substr(0, line_feed);
    output->pending.append(run);
    if (line_feed != std::string_view::npos) output->pending.append("\r\n");
    text.remove_prefix(line_feed == std::string_view::npos ? text.size() : line_feed + 1);
    flush_if_full();
  }
}

// The length of a name of the table that goes out as it stands; -1 for one written
// byte by byte (a line feed in it, or names from the callback).
int plain_name_length(int id) {
  if (id < 0 || id >= output->name_count) return -1;  // no table when names come from the callback
  return output->name_lengths[static_cast<size_t>(id)];
}

void put_name(int id) {
  if (const int length = plain_name_length(id); length >= 0) {
    output->pending.append(output->names[id], static_cast<size_t>(length));
    return;
  }
  const char* name = output->name_of != nullptr                 ? output->name_of(id)
                     : id >= 0 && id < output->name_count ? output->names[id]
                                                               : nullptr;
  if (name != nullptr) put_text(name);
}

void put_line_start() {
  // The line break and the indentation of the usual depths in one piece.
  static constexpr std::string_view breaks = "\r\n                                                              ";
  const size_t indent = 2 * static_cast<size_t>(output->level);
  if (indent + 2 <= breaks.size()) {
    output->pending.append(breaks.data(), indent + 2);
  } else {
    output->pending.append("\r\n");
    output->pending.append(indent, ' ');
  }
  flush_if_full();
}

bool is_forbidden_control(unsigned char c) {
  return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// The bytes that go out as they stand: printable ASCII other than the five XML escapes.
constexpr std::array<bool, 256> plain_bytes = [] {
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 0x80; ++c) t[static_cast<size_t>(c)] = c != '"' && c != '&' && c != '\'' && c != '<' && c != '>';
  return t;
}();

bool is_plain(unsigned char c) { return plain_bytes[c]; }

void put_escaped(const char* text) {
  if (text == nullptr) return;
  for (const char* p = text; *p != 0; ++p) {
    // Runs of plain bytes (most of every text) are appended whole.
    if (is_plain(static_cast<unsigned char>(*p))) {
      const char* run = p;
      while (is_plain(static_cast<unsigned char>(p[1]))) ++p;
      output->pending.append(run, static_cast<size_t>(p - run + 1));
      flush_if_full();
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(*p);
    switch (c) {
      case '"': put_text("&quot;"); continue;
      case '&': put_text("&amp;"); continue;
      case '\'': put_text("&apos;"); continue;
      case '<': put_text("&lt;"); continue;
      case '>': put_text("&gt;"); continue;
      case '\r': continue;
      default: break;
    }
    // XML has no way to carry these; a '?' keeps the file well-formed.
    if (is_forbidden_control(c)) {
      put_byte('?');
      continue;
    }
    if (c < 0x80) {
      put_byte(static_cast<char>(c));
      continue;
    }
    // No form of a byte holds a line feed: it goes straight to pending.
    output->pending.append(output->high_forms[c - 0x80]);
    flush_if_full();
  }
}

void put_attr(int attr_id, const char* value, int plain_length = 0) {
  // The head made at the first use of a name of the table goes out without another look
  // at the name.
  std::string* head = nullptr;
  if (attr_id >= 0 && attr_id < output->name_count && output->name_of == nullptr) {
    head = &output->attr_heads[static_cast<size_t>(attr_id)];
    if (head->empty()) {
      if (const int length = plain_name_length(attr_id); length >= 0)
        head->append(" ").append(output->names[attr_id], static_cast<size_t>(length)).append("=\"");
      else
        head = nullptr;
    }
  }
  if (head != nullptr) {
    output->pending.append(*head);
  } else {
    output->pending.push_back(' ');
    put_name(attr_id);
    output->pending.append("=\"");
  }
  if (plain_length > 0 && value != nullptr) {
    // What put_escaped does with a run of plain bytes.
    output->pending.append(value, static_cast<size_t>(plain_length));
    flush_if_full();
  } else {
    put_escaped(value != nullptr ? value : "");
  }
  output->pending.push_back('"');
}

bool begin_document(std::unique_ptr<Xml_Output> doc, const char* const* names, int count,
                    Xml_Name_Callback name_of) {
  doc->name_of = name_of;
  if (name_of == nullptr && names != nullptr && count > 0) {
    doc->names = names;
    doc->name_count = count;
    doc->name_lengths.resize(static_cast<size_t>(count));
    for (int id = 0; id < count; ++id) {
      const std::string_view name(names[id] != nullptr ? names[id] : "");
      doc->name_lengths[static_cast<size_t>(id)] =
          name.find('\n') == std::string_view::npos ? static_cast<int>(name.size()) : -1;
    }
    doc->attr_heads.resize(static_cast<size_t>(count));
  }
  doc->encoding = xml_encoding();
  for (int c = 0x80; c < 0x100; ++c)
    xml_append_output_byte(doc->high_forms[static_cast<size_t>(c - 0x80)], static_cast<unsigned char>(c), doc->encoding);
  doc->level = 0;
  // Room for a piece and the tag that passes the threshold: pending grows once.
  doc->pending.reserve(flush_threshold + 4096);
  output = std::move(doc);
  put_text("<?xml version=\"1.0\"  encoding=\"");
  put_text(xml_encoding_name(output->encoding));
  put_text("\"?>\n");
  return true;
}

}  // namespace

namespace {

Kv_Status open_posix_output(const std::string& posix_path, const char* const* names, int count,
                            Xml_Name_Callback name_of, win::Link_Policy links) {
  if (output) return Kv_Status::failure(Kv_Status_Kind::internal_error, "an XML document is already open");
  auto doc = std::make_unique<Xml_Output>();
  if (auto st = doc->file.open_posix(posix_path, links); !st) return st;
  begin_document(std::move(doc), names, count, name_of);
  return Kv_Status::success();
}

}  // namespace

Kv_Status xml_open_output(std::string_view cp1250_path, const char* const* names, int count,
                          Xml_Name_Callback name_of, win::Link_Policy links) {
  return open_posix_output(win::posix_path(cp1250_path), names, count, name_of, links);
}

Kv_Status xml_open_output(std::u16string_view wide_path, const char* const* names, int count,
                          Xml_Name_Callback name_of, win::Link_Policy links) {
  return open_posix_output(win::posix_path(wide_path), names, count, name_of, links);
}

bool xml_open_file(std::string_view cp1250_path, const char* const* names, int count,
                   Xml_Name_Callback name_of) {
  return xml_open_output(cp1250_path, names, count, name_of).ok();
}

bool xml_open_file(std::u16string_view wide_path, const char* const* names, int count,
                   Xml_Name_Callback name_of) {
  return xml_open_output(wide_path, names, count, name_of).ok();
}

Kv_Status xml_close_output() {
  if (!output) return Kv_Status::failure(Kv_Status_Kind::internal_error, "no XML document is open");
  flush_pending();
  std::unique_ptr<Xml_Output> doc = std::move(output);
  return doc->file.commit();
}

void xml_discard_output() {
  if (!output) return;
  output->file.discard();
  output.reset();
}

bool xml_output_is_open() { return output != nullptr; }

void xml_open_tag(int id) {
  if (!output) return;
  put_line_start();
  output->pending.push_back('<');
  put_name(id);
  output->pending.push_back('>');
  ++output->level;
}

void xml_close_tag(int id) {
  if (!output) return;
  if (output->level > 0) --output->level;
  put_line_start();
  output->pending.append("</");
  put_name(id);
  output->pending.push_back('>');
}

void xml_start_tag_attr_list(int id, std::span<const Xml_Attr_Value> attrs) {
  if (!output) return;
  put_line_start();
  output->pending.push_back('<');
  put_name(id);
  for (const Xml_Attr_Value& a : attrs) put_attr(a.id, a.value, a.plain_length);
  ++output->level;
}

void xml_open_tag_attr_list(int id, std::span<const Xml_Attr_Value> attrs) {
  xml_start_tag_attr_list(id, attrs);
  xml_end_start_tag();
}

void xml_empty_tag_attr_list(int id, std::span<const Xml_Attr_Value> attrs) {
  xml_start_tag_attr_list(id, attrs);
  xml_end_empty_tag();
}

void xml_attr(int attr_id, const char* value) {
  if (!output) return;
  put_attr(attr_id, value);
}

void xml_end_start_tag() {
  if (!output) return;
  output->pending.push_back('>');
}

void xml_end_empty_tag() {
  if (!output) return;
  if (output->level > 0) --output->level;
  output->pending.append("/>");
}

void xml_text_element(int id, const char* text) {
  if (!output) return;
  put_line_start();
  output->pending.push_back('<');
  put_name(id);
  output->pending.push_back('>');
  put_escaped(text);
  output->pending.append("</");
  put_name(id);
  output->pending.push_back('>');
}

void xml_write_quoted(const char* text) {
  if (!output) return;
  put_byte('"');
  put_escaped(text);
  put_byte('"');
}

void xml_write_escaped(const char* text) {
  if (!output) return;
  put_escaped(text);
}

void xml_write_raw(const char* text) {
  if (!output || text == nullptr) return;
  put_text(text);
}

void xml_printf(const char* format, ...) {
  if (!output || format == nullptr) return;
  Kv_C_Locale_Scope c_locale;  // "%lf" writes a dot whatever the process locale
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length > 0) {
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    put_text(std::string_view(text.data(), static_cast<size_t>(length)));
  }
  va_end(args);
}

void xml_putc(char c) {
  if (!output) return;
  put_byte(c);
}
