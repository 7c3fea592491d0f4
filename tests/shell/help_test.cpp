// Help pages by topic key, the pages themselves, the maker's web address and
// the About box.
#include "year_fixture_mdi.h"

#include "platform/forms/controls.h"
#include "shell/frmAbout.h"
#include "shell/help.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>

using namespace mditest;

namespace {

// The program folder as the source tree holds it; the build copies its help beside the program.
const fs::path SourceProgram = fs::path(VELMORA_SOURCE_DIR) / "program";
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
    for (const auto &[key, page] : cases)
        EXPECT_EQ(shell::helpPage(QString::fromLatin1(key)), QString::fromLatin1(page)) << key;
}

TEST(Help, EveryTopicHasItsPage)
{
    QStringList topics = shell::helpTopics();
    topics << QStringLiteral("indice");
    for (const QString &topic : topics) {
        const fs::path page = shell::helpFile(SourceProgram, topic);
        EXPECT_TRUE(fs::is_regular_file(page)) << topic.toStdString() << ": " << page;
    }
}

TEST(Help, EveryLinkOfThePagesLeadsToAFile)
{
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
        EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">"))) << path.toStdString();
        for (auto m = link.globalMatch(html); m.hasNext();) {
            const QString target = m.next().captured(1);
            const fs::path file = fs::path(path.toStdString()).parent_path() / target.toStdString();
            EXPECT_TRUE(fs::is_regular_file(file)) << path.toStdString() << " -> " << target.toStdString();
        }
    }
    EXPECT_GE(pages, 22);
}

class HelpOpening : public YearFixture { };

TEST_F(HelpOpening, PagesOpenFromTheProgramFoldersHelp)
{
    shell::Obre_Ajuda(QStringLiteral("ventas"), shell::vbMaximizedFocus);
    // The folder is the same whatever the interface language.
    strings::interfaceSettings().Idioma = QStringLiteral("cat");
    strings::interfaceSettings().BaseIdioma = 10000;
    shell::Obre_Ajuda(QStringLiteral("Compras"), shell::vbMaximizedFocus);
    shell::Obre_Ajuda(QStringLiteral("compras"), shell::vbMaximizedFocus);
    ASSERT_EQ(opened.size(), 3u);
    const auto local
        = [this](const char *page) { return QString::fromStdString((shippedDir / "esp_help" / page).string()); };
    EXPECT_EQ(opened[0].first.toLocalFile(), local("4/4_5.html"));
    EXPECT_EQ(opened[0].second, shell::vbMaximizedFocus);
    EXPECT_EQ(opened[1].first.toLocalFile(), local("4/4_6.html"));
    EXPECT_EQ(opened[2].first.toLocalFile(), local("indice.html"));
}

TEST_F(HelpOpening, WebAddressIsTheHelpIndexUntilThereIsAHomePage)
{
    const QUrl address(shell::WebFabricant());
    EXPECT_EQ(address.scheme(), QStringLiteral("file"));
    EXPECT_EQ(address.toLocalFile(), QString::fromStdString((shippedDir / "esp_help" / "indice.html").string()));
    EXPECT_EQ(shell::webFabricantCaption(), QStringLiteral("Índice de la ayuda de Velmora"));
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
    static const QRegularExpression caption(QStringLiteral(R"(^Sobre Brindvale - Velmora 5\. V\. \d+\.\d+\.\d+$)"));
    EXPECT_TRUE(caption.match(about.windowTitle()).hasMatch()) << about.windowTitle().toStdString();
    EXPECT_EQ(about.lblDisclaimer->text(), QStringLiteral("Índice de la ayuda de Velmora"));
    about.show();
    QTest::mouseClick(about.lblDisclaimer, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first.toString(), shell::WebFabricant());
    EXPECT_EQ(opened[0].second, shell::vbNormalFocus);
}

} // namespace
