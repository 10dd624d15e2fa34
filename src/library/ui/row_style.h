#pragma once

class QAbstractItemView;
class QObject;

namespace heheng {

// The application-wide row style of list views that the delete dialog puts in
// force: rows 25 pixels high and a selected-row background of #3498db. Once
// applied it holds for every list view of the application, those that exist
// and those made later, as long as `owner` lives: the main window's
// commands, which live until the program ends.
void apply_application_row_style(QObject* owner);
// Gives one view the style (what apply_application_row_style does to each).
void style_list_view(QAbstractItemView* view);

}  // namespace heheng
