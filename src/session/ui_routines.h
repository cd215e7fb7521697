#pragma once

class Query;
class QWidget;

// True when the current row of the query holds changes not yet posted to its cache (edit
// state: a field whose text differs from its old value; insert state: a field that is not
// null) or a blob field changed since the edit began.
bool RegistroAlterado(Query *query);

// Makes the controls inside `container` (recursively) editable or not: plain and data-bound
// single-line edits become read only, other edits, buttons, check boxes, radio groups (plain
// ones are group boxes of radio buttons), date and lookup editors and toolkit grids are
// disabled; labels, panels and page controls stay as they are.
void HabilitaControles(QWidget *container, bool enable);

// Lays out a toolbar's controls from the left by their tag (the dynamic property "tag",
// 0 .. n-1, first control with each tag); invisible controls and other tags are not moved.
void OrdenaBotoesToolBar(QWidget *toolBar);
