#pragma once
// Inside platform/access: the MSAA roles and states the windows use, as Qt's.
#include <QAccessible>

namespace KV {

QAccessible::Role qt_role(int role);
// Sets or clears the enabled, selection, focus and read-only flags as the state says;
// the others (checked, pressed, invisible, ...) are only added.
void apply_state(QAccessible::State& s, unsigned state);
enum class Access_Action;
// Qt's name of an action.
QString action_name(Access_Action action);
// The lists of the combo boxes answer with items a client can pick (once for all).
void install_combo_list_access();

}  // namespace KV
