#include "tests/support/real_display.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>

#include <X11/Xlib.h>

namespace testsupport {

namespace {

// Set in the run on the virtual display.
constexpr char kOnDisplay[] = "VELMORA_ON_REAL_DISPLAY";

} // namespace

bool onRealDisplay()
{
    return qEnvironmentVariableIsSet(kOnDisplay);
}

QString realDisplayMissing()
{
    QStringList missing;
    for (const char *tool : {"xvfb-run", "openbox", "xdotool", "xmessage"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            missing << QLatin1String(tool);
    if (missing.isEmpty())
        return QString();
    return QStringLiteral("needs %1 on the PATH (Debian packages xvfb, xauth, openbox, xdotool and x11-utils)")
        .arg(missing.join(QStringLiteral(", ")));
}

void runOnRealDisplay()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kOnDisplay), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const testing::TestInfo *me = testing::UnitTest::GetInstance()->current_test_info();
    child.start(QStringLiteral("xvfb-run"),
        {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
            QCoreApplication::applicationFilePath(),
            QStringLiteral("--gtest_filter=%1.%2")
                .arg(QLatin1String(me->test_suite_name()), QLatin1String(me->name()))});
    ASSERT_TRUE(child.waitForStarted(10000));
    const bool ended = child.waitForFinished(120000);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

WindowManager::WindowManager()
    : m_process(std::make_unique<QProcess>())
{
    // Openbox runs its start-up command once it manages the screen.
    QTemporaryDir marks;
    const QString up = marks.filePath(QStringLiteral("up"));
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->start(QStringLiteral("openbox"),
        {QStringLiteral("--sm-disable"), QStringLiteral("--startup"), QStringLiteral("touch '%1'").arg(up)});
    if (!m_process->waitForStarted(10000) || !QTest::qWaitFor([&up] { return QFileInfo::exists(up); }, 10000))
        m_process->kill();
}

WindowManager::~WindowManager()
{
    if (m_process->state() == QProcess::NotRunning)
        return;
    m_process->terminate();
    if (!m_process->waitForFinished(5000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

bool WindowManager::running() const
{
    return m_process->state() == QProcess::Running;
}

void xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, 10000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QTest::qWait(150);
}

void pressKey(const QString &name)
{
    xdotool({QStringLiteral("key"), name});
}

namespace {

// A character the keyboard map lacks (ú, ñ on the server's US map) is put
// on a free key before xdotool types it. Left to xdotool, the key is mapped
// just for the press and taken back after it, and the program may read the
// map only once it was taken back: the character is lost.
void mapMissingKeys(const QString &text)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return;
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    const int keys = last - first + 1;
    int perKey = 0;
    KeySym *map = XGetKeyboardMapping(display, static_cast<KeyCode>(first), keys, &perKey);
    const auto mapped = [&](KeySym sym) { return std::find(map, map + keys * perKey, sym) != map + keys * perKey; };
    const auto freeKey = [&] {
        for (int k = keys - 1; k >= 0; --k)
            if (std::all_of(map + k * perKey, map + (k + 1) * perKey, [](KeySym s) { return s == NoSymbol; }))
                return k;
        return -1;
    };
    bool changed = false;
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80)
            continue;
        // Latin-1 keysyms are the code points; the rest are Unicode keysyms.
        const KeySym sym = c < 0x100 ? KeySym(c) : KeySym(0x1000000 + c);
        const int k = mapped(sym) ? -1 : freeKey();
        if (k < 0)
            continue;
        std::fill(map + k * perKey, map + (k + 1) * perKey, NoSymbol);
        map[k * perKey] = sym;
        map[k * perKey + std::min(1, perKey - 1)] = sym;
        XChangeKeyboardMapping(display, first + k, perKey, map + k * perKey, 1);
        changed = true;
    }
    XFree(map);
    XSync(display, False);
    XCloseDisplay(display);
    if (changed)
        QTest::qWait(200); // the program takes the new map
}

} // namespace

void typeKeys(const QString &text)
{
    mapMissingKeys(text);
    if (!text.isEmpty())
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

void clickAt(const QWidget *widget, QPoint at)
{
    const QPoint global = widget->mapToGlobal(at);
    // No --sync: with the pointer already there it would wait for ever for a move.
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
        QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace testsupport
