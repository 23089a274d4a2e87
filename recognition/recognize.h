#pragma once
// The row recognition pass: the data table of a conversion becomes the view rows of the
// step-2 table, one per printed row, with numbers, bases, quantities and codes moved
// into their columns and every row's kind written into its "Typ" cell. The source table
// is changed in place (fragments are split and moved), so a second pass starts from the
// text as the first one left it.
#include "recognition/recognize_context.h"

// The whole pass under the context's template and options.
void RecognizeRows(View_Table* view, Data_Table* source, bool reset_columns, const Recognition_Context& ctx);
// The same under the current template and options of the application settings.
void RecognizeRows(View_Table* view, Data_Table* source, bool reset_columns);

// What the first pass of a conversion under template index of the list reads: the
// template applied, its column map as the roles (they go to roles, which must outlive
// the context). An index out of range gives an empty context with no roles.
Recognition_Context context_for_template(Template_List& list, int index, Col_Roles& roles);

// Option 18: a position's lines printed as separate rows become one.
void join_item_rows(View_Table& view, const Recognition_Context& ctx);
// Option 3: rows without a number join the numbered row above.
void join_unnumbered_rows(View_Table& view, const Recognition_Context& ctx);
// A quantity or unit cell showing several values keeps one when they agree; a row whose
// values differ gets its error mark.
void settle_repeated_values(View_Table& view);
// The row starts a numbered item of the printout.
bool starts_numbered(const View_Row& row, const View_Table& view);
