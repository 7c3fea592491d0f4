// Help pages by topic key, the pages themselves, the maker's web address and
// the About box.
#include "year_fixture_mdi.h"

#include "platform/forms/controls.h"
#include "shell/common/help.h"
#include "shell/common/help_window.h"
#include "shell/main_window/frmAbout.h"

#include <QAction>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>

using namespace mditest;

namespace {

// The program folder as the source tree holds it; the build copies its help beside the program.
const fs::path SourceProgram = fs::path(VELMORA_SOURCE_DIR) / "program";
// Built from the constant above it, so the two must stay in this order: constants of one source
// file are initialised from top to bottom.
const fs::path SourceHelp = SourceProgram / "esp_help";

TEST(Help, TopicKeysSelectTheirPages)
{
    // A few keys, shared pages among them; every key's page is checked to exist below.
    const std::pair<const char *, const char *> cases[] = {
        {"bloqmeses", "9/9_1.html"},
        {"consIN", "5/5_1.html"},
        {"consSUPL", "5/5_1.html"},
        {"tesoreria_OtrasCuentas", "10/10_5_1.html"},
        {"TesoreriaOtros", "10/10_5_3.html"},
        // Keys compare exactly; anything else is the index.
        {"Ventas", "indice.html"},
        {"compras", "indice.html"},
        {"", "indice.html"},
        {"indice", "indice.html"},
        {"Cartera", "indice.html"},
        {"Facturacion_referencias", "indice.html"},
    };
    // Unknown keys do not fail, they fall back to the index. That is why a misspelt topic shows up
    // here as the wrong page and not as an error.
    for (const auto &[key, page] : cases)
        EXPECT_EQ(shell::helpPage(QString::fromLatin1(key)), QString::fromLatin1(page)) << key;
}

TEST(Help, EveryTopicHasItsPage)
{
    QStringList topics = shell::helpTopics();
    // The index is added by hand so that the page the fallback leads to is checked along with the
    // topics.
    topics << QStringLiteral("indice");
    for (const QString &topic : topics) {
        const fs::path page = shell::helpFile(SourceProgram, topic);
        EXPECT_TRUE(fs::is_regular_file(page)) << topic.toStdString() << ": " << page;
    }
}

TEST(Help, EveryLinkOfThePagesLeadsToAFile)
{
    // Takes the quoted value of href or src. The class shuts out "#" and ":", so anchors and
    // addresses with a scheme such as https are passed over and what remains are relative files.
    // The raw string needs its own delimiter because the pattern itself contains a bracket
    // followed by a quote.
    static const QRegularExpression link(QStringLiteral(R"re((?:href|src)="([^"#:]+)")re"));
    int pages = 0;
    QDirIterator it(QString::fromStdString(SourceHelp.string()), {QStringLiteral("*.html")}, QDir::Files,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ++pages;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        // The pages are read as UTF-8 here, and each must declare the same so that a browser shows
        // its accents correctly.
        EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">"))) << path.toStdString();
        for (auto m = link.globalMatch(html); m.hasNext();) {
            const QString target = m.next().captured(1);
            // A link is relative to the folder of the page that holds it, not to the help root, so
            // the same target can mean different files in different chapters.
            const fs::path file = fs::path(path.toStdString()).parent_path() / target.toStdString();
            EXPECT_TRUE(fs::is_regular_file(file)) << path.toStdString() << " -> " << target.toStdString();
        }
    }
    // A floor on the count: with a missing or empty folder the loop would run zero times and the
    // test would pass without checking anything.
    EXPECT_GE(pages, 22);
}

class HelpOpening : public YearFixture { };

TEST_F(HelpOpening, PagesOpenFromTheProgramFoldersHelp)
{
    shell::Obre_Ajuda(QStringLiteral("ventas"), shell::vbMaximizedFocus);
    // The folder is the same whatever the interface language.
    strings::interfaceSettings().Idioma = QStringLiteral("cat");
    // Both the language and its text base change, so the next two openings run wholly under
    // Catalan and must still use the same folder.
    strings::interfaceSettings().BaseIdioma = 10000;
    shell::Obre_Ajuda(QStringLiteral("Compras"), shell::vbMaximizedFocus);
    shell::Obre_Ajuda(QStringLiteral("compras"), shell::vbMaximizedFocus);
    ASSERT_EQ(opened.size(), 3u);
    // Expected paths start at the fixture's shipped folder. The third opening lands on the index
    // because "compras" differs in case from the key "Compras".
    const auto local
        = [this](const char *page) { return QString::fromStdString((shippedDir / "esp_help" / page).string()); };
    EXPECT_EQ(opened[0].first.toLocalFile(), local("4/4_5.html"));
    EXPECT_EQ(opened[0].second, shell::vbMaximizedFocus);
    EXPECT_EQ(opened[1].first.toLocalFile(), local("4/4_6.html"));
    EXPECT_EQ(opened[2].first.toLocalFile(), local("indice.html"));
}

TEST_F(HelpOpening, WithoutABrowserThePageShowsInTheProgramsHelpWindow)
{
    // The help window loads the file itself, so the folder must hold real pages; the source tree's
    // do.
    shell::app().folders.shipped = SourceProgram;
    // An empty opener brings back the program's own way of opening addresses. The one replaced is
    // returned and kept, to be put back at the end.
    const shell::UrlOpener tests = shell::installUrlOpener({}); // the program's own road
    QList<QUrl> offered;
    // Returning false says the desktop could not open the address, which is what sends a help page
    // to the program's own window. The addresses are noted to show that the desktop was asked
    // first.
    const shell::DesktopOpener desktop = shell::installDesktopOpener([&offered](const QUrl &url) {
        offered << url;
        return false; // no browser on this machine
    });
    const auto page = [](const char *topic) {
        return QUrl::fromLocalFile(
            QString::fromStdString(shell::helpFile(SourceProgram, QString::fromLatin1(topic)).string()));
    };

    shell::Obre_Ajuda(QStringLiteral("ventas"), shell::vbMaximizedFocus);
    shell::HelpWindow *help = shell::helpWindow();
    ASSERT_NE(help, nullptr);
    auto *browser = forms::test::child<QTextBrowser>(help, "browser");
    auto *back = forms::test::child<QAction>(help, "back");
    auto *forward = forms::test::child<QAction>(help, "forward");
    EXPECT_EQ(offered, QList<QUrl> {page("ventas")}); // the desktop was asked first
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(browser->source(), page("ventas"));
    EXPECT_FALSE(browser->toPlainText().trimmed().isEmpty());
    // Nothing came before the first page, so there is no way back yet.
    EXPECT_FALSE(back->isEnabled());

    // One window: the next page goes into it, and back and forward walk them.
    shell::Obre_Ajuda(QStringLiteral("Compras"), shell::vbMaximizedFocus);
    EXPECT_EQ(shell::helpWindow(), help);
    EXPECT_EQ(browser->source(), page("Compras"));
    ASSERT_TRUE(back->isEnabled());
    back->trigger();
    EXPECT_EQ(browser->source(), page("ventas"));
    ASSERT_TRUE(forward->isEnabled());
    forward->trigger();
    EXPECT_EQ(browser->source(), page("Compras"));

    // An address that is no page of the program is the desktop's alone.
    shell::Obre_Web(QStringLiteral("https://www.example.com/velmora"), shell::vbNormalFocus);
    EXPECT_EQ(browser->source(), page("Compras"));
    // Three offers: ventas, Compras and the web address. Going back and forward stays inside the
    // window and does not ask the desktop.
    EXPECT_EQ(offered.size(), 3);

    // Over a modal window it belongs to that window, or the modal one would block it.
    {
        // The inner block sets the modal window's lifetime. The help window becomes its child, and
        // Qt deletes children with their parent, so both go at the closing brace.
        QWidget modal;
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        shell::Obre_Ajuda(QStringLiteral("ventas"), shell::vbMaximizedFocus);
        EXPECT_EQ(shell::helpWindow(), help);
        EXPECT_EQ(help->parentWidget(), &modal);
        // Worth checking apart from the parent, because Qt hides a widget when its parent changes
        // and it has to be shown again.
        EXPECT_TRUE(help->isVisible());
    }
    // The accessor must report null once the window is destroyed, so that a later opening does not
    // use a dead pointer.
    EXPECT_EQ(shell::helpWindow(), nullptr); // gone with it

    // The desktop opener refers to the local list of offers, so it must be replaced before the
    // test ends.
    shell::installDesktopOpener(desktop);
    shell::installUrlOpener(tests);
}

TEST_F(HelpOpening, WebAddressIsTheHelpIndexUntilThereIsAHomePage)
{
    // The address is a file URL in text form, built on the shipped folder, so it goes through the
    // same opener as a web address.
    const QUrl address(shell::WebFabricant());
    EXPECT_EQ(address.scheme(), QStringLiteral("file"));
    EXPECT_EQ(address.toLocalFile(), QString::fromStdString((shippedDir / "esp_help" / "indice.html").string()));
    EXPECT_EQ(shell::webFabricantCaption(), QStringLiteral("Índice de la ayuda de Velmora"));
    // The base alone is changed, not the language key, and the caption follows it.
    strings::interfaceSettings().BaseIdioma = 10000;
    EXPECT_EQ(shell::webFabricantCaption(), QStringLiteral("Índex de l'ajuda de Velmora"));

    shell::Obre_Web(QStringLiteral("https://www.example.com/velmora"), shell::vbNormalFocus);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first.toString(), QStringLiteral("https://www.example.com/velmora"));
    EXPECT_EQ(opened[0].second, shell::vbNormalFocus);
}

TEST_F(HelpOpening, AboutBoxShowsTheVersion)
{
    EXPECT_EQ(shell::aboutCaption(5, 2, 5), QStringLiteral("Sobre Brindvale - Velmora 5. V. 5.2.5"));

    shell::frmAbout &about = forms::form<shell::frmAbout>();
    // The leading 5 is fixed while the three version numbers are left open, so a new build number
    // does not break the test.
    static const QRegularExpression caption(QStringLiteral(R"(^Sobre Brindvale - Velmora 5\. V\. \d+\.\d+\.\d+$)"));
    EXPECT_TRUE(caption.match(about.windowTitle()).hasMatch()) << about.windowTitle().toStdString();
    EXPECT_EQ(forms::test::child<forms::Label>(&about, "lblDisclaimer")->text(),
        QStringLiteral("Índice de la ayuda de Velmora"));
    about.show();
    // The label shows the help index caption, and a click on it must open the maker's address
    // once, in a normal window.
    QTest::mouseClick(forms::test::child<forms::Label>(&about, "lblDisclaimer"), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first.toString(), shell::WebFabricant());
    EXPECT_EQ(opened[0].second, shell::vbNormalFocus);
}

} // namespace
