/*
 * Compares the NRV verification printout with a stored text, once as a returned string and once as
 * captured console output.
 */
#include <gtest/gtest.h>

#include "common/console.h"
#include "formula/nrv_verification.h"
#include "support/core/app_dir_fixture.h"

using namespace heheng;

namespace {

TEST(NrvVerification, PrintoutMatchesGoldenFile) {
    const QByteArray golden = test_data(QStringLiteral("nrv_verification.txt"));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(nrv_verification_text().toUtf8().toStdString(), golden.toStdString());

    QString written;
    set_console_sink([&written](const QString& text) { written += text; });
    verify_nrv_calculation();
    // The sink holds a reference to the local `written`, so it must be removed before the test
    // returns.
    set_console_sink(nullptr);
    EXPECT_EQ(written.toUtf8(), golden);
}

}  // namespace
