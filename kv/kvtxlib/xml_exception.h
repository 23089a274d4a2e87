#pragma once
// The one exception of the XML reader: malformed input. Its text is English, names the
// line and column where the reader noticed the fault and ends with a line feed, e.g.
// "Missing end tag near line 3, column 0\n". Raised by xml_read_file and
// xml_parse_buffer; the nodes read before the fault stay in the tree.
#include <exception>
#include <string>
#include <utility>

class Xml_Exception : public std::exception {
public:
  // line: line feeds read before the fault; column: characters read since the last one.
  Xml_Exception(std::string message, int line, int column)
      : message_(std::move(message)), line_(line), column_(column) {}

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const { return message_; }
  int line() const { return line_; }
  int column() const { return column_; }

private:
  std::string message_;
  int line_ = 0;
  int column_ = 0;
};
