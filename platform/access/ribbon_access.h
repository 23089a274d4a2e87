#pragma once
// Inside platform/access: the describers of the ribbon and of its links' views.
#include <memory>

#include "platform/access/control_access.h"

namespace KV {

// The ribbon (its application button, tabs, groups and the quick-access toolbar as
// parts) and a link's view (a drop-down's entries as parts); null for other controls.
std::unique_ptr<Control_Describer> ribbon_describer(vcl::TControl& control);

}  // namespace KV
