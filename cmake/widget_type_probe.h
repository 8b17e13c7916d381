#pragma once
// Checked with the sources of each logic target by the layer tests: it must fail the check, because
// logic code does not name a widget type, not even declared ahead.
class QString;
class QWidget;

void askOver(QWidget *parent, const QString &text);
