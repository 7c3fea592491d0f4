// The program-folder settings the main window's load reads, and where the
// quick view goes inside the main window: logic without a window.
#include "shell/common/state.h"
#include "shell/main_window/FormMDI.h"

#include "platform/text/item_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using shell::ProgramSettings;
using shell::readProgramSettings;

namespace {

namespace fs = std::filesystem;

class MdiSettings : public testing::Test {
protected:
    QTemporaryDir tmp;
    shell::ProgramFolders folders {
        fs::path(tmp.path().toStdString()) / "shipped", fs::path(tmp.path().toStdString()) / "user"};

    void SetUp() override
    {
        fs::create_directories(folders.shipped);
        fs::create_directories(folders.user);
    }

    void write(const char *name, const QByteArray &bytes)
    {
        QFile f(QString::fromStdString((folders.user / name).string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(MdiSettings, AFolderWithoutSettingsGivesTheDefaults)
{
    const ProgramSettings s = readProgramSettings(folders, 1024);
    EXPECT_EQ(s.SeparadorDecimal, 44);
    EXPECT_TRUE(s.PantallesMaximitzades);
    EXPECT_TRUE(s.MissatgeriaActiva);
    EXPECT_FALSE(s.receipts.GnradocActiu);
    EXPECT_TRUE(s.receipts.GnradocValor);
    EXPECT_EQ(s.margins, (std::array<int, 4> {0, 0, 0, 0}));
}

TEST_F(MdiSettings, WithoutPantallaTheScreenHeightChoosesTheMode)
{
    EXPECT_TRUE(readProgramSettings(folders, 768).PantallesMaximitzades); // 11520 twips
    EXPECT_FALSE(readProgramSettings(folders, 767).PantallesMaximitzades);
    write("pantalla.cfg", "#TRUE#\r\n");
    EXPECT_TRUE(readProgramSettings(folders, 600).PantallesMaximitzades);
    write("pantalla.cfg", "#FALSE#\r\n");
    EXPECT_FALSE(readProgramSettings(folders, 1080).PantallesMaximitzades);
}

TEST_F(MdiSettings, SettingsFilesAreRead)
{
    write("velmora3.cfg", "46\r\n");
    write("MENSA.CFG", "#FALSE#\r\n"); // names match whatever their case
    write("marge.cfg", "300,200,400,500\r\n");
    const ProgramSettings s = readProgramSettings(folders, 1024);
    EXPECT_EQ(s.SeparadorDecimal, 46);
    EXPECT_FALSE(s.MissatgeriaActiva);
    EXPECT_EQ(s.margins, (std::array<int, 4> {300, 200, 400, 500}));
}

TEST_F(MdiSettings, ReceiptsFollowGnradoc)
{
    struct Case {
        const char *content;
        bool valor;
    } cases[] = {{"1\r\n", true}, {"0\r\n", false}, {"2\r\n", false}, {"", false}, {"\"x\"\r\n", false}};
    for (const Case &c : cases) {
        write("gnradoc.dat", c.content);
        const shell::Receipts r = readProgramSettings(folders, 1024).receipts;
        EXPECT_TRUE(r.GnradocActiu) << c.content;
        EXPECT_EQ(r.GnradocValor, c.valor) << c.content;
    }
}

TEST_F(MdiSettings, DamagedFilesGiveTheDefaults)
{
    write("velmora3.cfg", "");
    write("pantalla.cfg", "\"si\"\r\n");
    write("mensa.cfg", "");
    write("marge.cfg", "300,200\r\n");
    const ProgramSettings s = readProgramSettings(folders, 600);
    EXPECT_EQ(s.SeparadorDecimal, 44);
    EXPECT_FALSE(s.PantallesMaximitzades); // by the screen, as without the file
    EXPECT_TRUE(s.MissatgeriaActiva);
    EXPECT_EQ(s.margins, (std::array<int, 4> {0, 0, 0, 0}));
}

TEST(MdiQuickView, ContentFrameIsCentred)
{
    struct Case {
        int innerW, innerH, outerH, frameW, frameH;
        shell::QuickViewPlacement expected;
    } cases[] = {
        // Room to spare: the view fills the area, its frame in the middle.
        {15000, 9000, 10500, 9000, 6000, {15000, 9000, 3000, 1500}},
        // Odd differences are halved toward zero.
        {15001, 9001, 10500, 9000, 6000, {15001, 9001, 3000, 1500}},
        // A frame taller than the area: the view takes the outer height, the frame's top its left offset.
        {15000, 5000, 8505, 9000, 6000, {15000, 8505, 3000, 3000}},
        // Narrower than the frame as well: both offsets are negative, the top follows the left.
        {8000, 5000, 8505, 9000, 6000, {8000, 8505, -500, -500}},
    };
    for (const Case &c : cases) {
        const shell::QuickViewPlacement p = shell::placeQuickView(c.innerW, c.innerH, c.outerH, c.frameW, c.frameH);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
        EXPECT_EQ(p.frameLeft, c.expected.frameLeft) << c.innerW;
        EXPECT_EQ(p.frameTop, c.expected.frameTop) << c.innerH;
    }
}

} // namespace
