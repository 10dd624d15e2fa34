#include "library/ui/notice_box.h"

#include "common/ui/dialogs.h"
#include "library/formula_notice.h"

namespace heheng {

void show_notice(QWidget* parent, const Notice& notice) {
    switch (notice.kind) {
        case Notice::Kind::Information:
            dialogs().information(parent, notice.title, notice.text);
            break;
        case Notice::Kind::Warning:
            dialogs().warning(parent, notice.title, notice.text);
            break;
        case Notice::Kind::Error:
            dialogs().error(parent, notice.title, notice.text);
            break;
    }
}

}  // namespace heheng
