// The icons of the tool and execute bars, drawn as SVG files in the program's resources and
// rendered at every size a bar or menu asks for, so they stay sharp at any scale.
#pragma once

#include <QIcon>
#include <QString>

namespace kestrova::gui {

// Makes the program's resources (icons, help pages) available; safe to call more than once.
void initialiseResources();

// The icon drawn in ":/icons/NAME.svg"; a null icon when there is no such file.
QIcon drawnIcon(const QString& name);

}  // namespace kestrova::gui
