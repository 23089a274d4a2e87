#pragma once
// The look updater's rules for the choice controls: the font of the basic field, and the
// colour pairs of the basic field (left) and the edited field (focused). Registered once,
// by whoever starts the windows, before the first form is shown.
void kv_register_choice_look_rules();
