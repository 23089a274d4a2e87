#pragma once
// What screen readers learn of the library's painted buttons (KV_Button, KV_custom_button):
// role, caption, hint and state, and a press that clicks. The buttons call this once.
void register_button_access();
