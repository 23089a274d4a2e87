#pragma once
// The look updater's rules for the library's panels, buttons, splitters and print
// preview (and the layer's speed button and splitter), in the colours of the "Blue"
// scheme. Registered once, whoever asks first.
void kv_register_panel_look_rules();
