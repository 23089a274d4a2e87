/*
 * Counts recorded page calls by prefix; an empty prefix matches every call.
 */
#include "app/page_calls.h"

int Page_Calls::count(std::string_view prefix) const {
  int n = 0;
  for (const std::string& c : calls_)
    if (std::string_view(c).starts_with(prefix)) ++n;
  return n;
}
