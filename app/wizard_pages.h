#pragma once
// The three wizard pages as the main window sees them.
#include "app/step1_form.h"
#include "app/step2_form.h"
#include "app/step3_form.h"
