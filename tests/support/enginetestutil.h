#pragma once

// Shared by the engine's test executables: the fixture keys and a throwaway home with a context.

#include "gpg/gpgcontext.h"
#include "testsupport.h"

#include <QStringList>

#include <memory>

namespace Keys {
inline const QString AliceId = QStringLiteral("36D545BC711DCED0");
inline const QString AliceFpr = QStringLiteral("ADF1D40F80324200018D905936D545BC711DCED0");
inline const QString BobId = QStringLiteral("1F9ABC134A719B0A");
inline const QString BobFpr = QStringLiteral("2C8BBD2A1B9CB472901F4E4D1F9ABC134A719B0A");
inline const QString CarolId = QStringLiteral("4F7A0968511914EC");
inline const QString CarolFpr = QStringLiteral("03074ECFBE97EB16E798EC954F7A0968511914EC");
inline const QString DaveId = QStringLiteral("D0575D3635994967");
inline const QString DaveFpr = QStringLiteral("A1900EA8B4D31C7DA38A33C8D0575D3635994967");
inline const QString ErinId = QStringLiteral("9E9D64650CFD1668");
inline const QString FrankId = QStringLiteral("372031E62C323551");
inline const QString FrankEncryptionSubkeyId = QStringLiteral("98709D87F1E3B04D");
inline const QString JuergenId = QStringLiteral("3953A41DEDFA1D22");
inline const QString JuergenPassword = QStringLiteral("Grüße-ß€");
} // namespace Keys

// A throwaway application directory with some fixtures imported (by gpg itself) and a context
// made afterwards. The context goes before the directory, whose destructor ends the agent.
struct EngineHome {
    explicit EngineHome(const QStringList &fixtures = QStringList())
    {
        for (const QString &f : fixtures)
            imported = dir.importFixture(f) && imported;
        ctx = std::make_unique<GpgME::GpgContext>();
    }
    ~EngineHome() { ctx.reset(); }

    TestAppDir dir;
    bool imported = true;
    std::unique_ptr<GpgME::GpgContext> ctx;
};

// Runs gpg in loopback mode with a fixture password (test data, not a user's secret).
inline QByteArray gpgWithPassword(const TestAppDir &dir, const QString &password, QStringList args,
                                  const QByteArray &input, int *exitCode = nullptr, QByteArray *err = nullptr)
{
    args.prepend(password);
    args.prepend(QStringLiteral("--passphrase"));
    args.prepend(QStringLiteral("loopback"));
    args.prepend(QStringLiteral("--pinentry-mode"));
    return dir.gpg(args, input, exitCode, err);
}

// Collects the debug output while it lives.
class DebugCapture
{
public:
    DebugCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&DebugCapture::handler);
    }
    ~DebugCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }
    QString all() const { return s_lines.join(QLatin1Char('\n')); }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg) { s_lines.append(msg); }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};
