#include "users/ui/keychain_secret_store.h"

#include <qt6keychain/keychain.h>
#include <QEventLoop>
#include <QTimer>
#include <memory>

namespace heheng {

namespace {

// Runs a job to its end or to the timeout. Returns the finished job, or
// nullptr when it timed out (it then deletes itself whenever it finishes).
template <class J>
std::unique_ptr<J> run_job(std::unique_ptr<J> job, const QString& key, int timeout_ms) {
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    QEventLoop loop;
    bool finished = false;
    // The loop is the context of both connections, so neither outlives this call.
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    job->start();
    if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        job->setAutoDelete(true);
        (void)job.release();
        return nullptr;
    }
    return job;
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(int timeout_ms) : timeout_ms_(timeout_ms) {}

QString KeychainSecretStore::service_name() {
    return QStringLiteral("HeHeng");
}

std::optional<QString> KeychainSecretStore::read_password(const QString& key) {
    auto job = run_job(std::make_unique<QKeychain::ReadPasswordJob>(service_name()), key, timeout_ms_);
    if (!job || job->error() != QKeychain::NoError) return std::nullopt;
    return job->textData();
}

bool KeychainSecretStore::write_password(const QString& key, const QString& password) {
    auto make = [&] {
        auto job = std::make_unique<QKeychain::WritePasswordJob>(service_name());
        job->setTextData(password);
        return job;
    };
    auto job = run_job(make(), key, timeout_ms_);
    return job && job->error() == QKeychain::NoError;
}

bool KeychainSecretStore::remove_password(const QString& key) {
    auto job = run_job(std::make_unique<QKeychain::DeletePasswordJob>(service_name()), key, timeout_ms_);
    return job && (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound);
}

SecretStore& application_secret_store() {
    static KeychainSecretStore store;
    return store;
}

}  // namespace heheng
