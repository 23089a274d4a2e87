#pragma once
// Small PDFs written in the test itself, object by object, for files that would be
// large as fixtures or that must hold exactly one fault.
#include <string>
#include <vector>

namespace test_support {

// A PDF of the given object bodies (object n is objects[n - 1], the catalog is 1).
inline std::string pdf_of_objects(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    std::string digits = std::to_string(offset);
    out += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

inline std::string pdf_stream(const std::string& data) {
  return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// One A4 page per content stream, all with Helvetica as /F1. pages_dict replaces the
// page tree's dictionary when not empty (its kids are the page objects 3, 5, 7 ...).
inline std::string tiny_pdf(const std::vector<std::string>& page_contents, const std::string& pages_dict = "") {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (size_t i = 0; i < page_contents.size(); ++i) {
    const size_t page = objects.size() + 1;
    kids += std::to_string(page) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 " +
                      std::to_string(2 * page_contents.size() + 3) + " 0 R >> >> /Contents " +
                      std::to_string(page + 1) + " 0 R >>");
    objects.push_back(pdf_stream(page_contents[i]));
  }
  objects[1] = !pages_dict.empty() ? pages_dict
                                   : "<< /Type /Pages /Kids [" + kids + "] /Count " +
                                         std::to_string(page_contents.size()) + " >>";
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  return pdf_of_objects(objects);
}

// Content: words one a line, n of them, far enough apart never to join.
inline std::string many_words(int n) {
  std::string content = "BT /F1 1 Tf 10 835 Td\n";
  for (int i = 0; i < n; ++i) {
    content += "(w) Tj ";
    content += i % 180 == 179 ? "-537 -2.4 Td\n" : "3 0 Td\n";
  }
  return content + "ET\n";
}

// Content: an inline grey picture of width x height, every byte value, at (x, y).
inline std::string inline_grey_picture(int width, int height, unsigned char value, int x, int y) {
  std::string hex;
  static const char digits[] = "0123456789ABCDEF";
  for (int i = 0; i < width * height; ++i) {
    hex += digits[value >> 4];
    hex += digits[value & 15];
  }
  return "q " + std::to_string(width) + " 0 0 " + std::to_string(height) + " " + std::to_string(x) + " " +
         std::to_string(y) + " cm\nBI /W " + std::to_string(width) + " /H " + std::to_string(height) +
         " /CS /G /BPC 8 /F /AHx ID\n" + hex + ">\nEI\nQ\n";
}

}  // namespace test_support
