#pragma once

#include <QStringList>

namespace heheng {

// The eight headings of the saved-formula list and of the load dialog's list.
inline QStringList formula_list_headings() {
    return {QStringLiteral("配方名称"),    QStringLiteral("食材数量"), QStringLiteral("投料总量(g)"),
            QStringLiteral("产出总量(g)"), QStringLiteral("创建人"),   QStringLiteral("创建时间"),
            QStringLiteral("修改人"),      QStringLiteral("修改时间")};
}

}  // namespace heheng
