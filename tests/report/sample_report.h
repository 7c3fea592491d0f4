// A report control set up for the sample listing over a fresh sample database.
#pragma once

#include "platform/report/crystal.h"
#include "platform/report/document.h"
#include "sample_data.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Compares a laid-out report's text with fixtures/<name>; VELMORA_UPDATE_GOLDEN=1
// writes the file instead, to be read over before it is committed.
inline void expectGolden(const QString &text, const char *name)
{
    const QString golden = QStringLiteral(VELMORA_REPORT_FIXTURES "/") + QLatin1String(name);
    QFile f(golden);
    if (qEnvironmentVariableIsSet("VELMORA_UPDATE_GOLDEN")) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing " << golden.toStdString();
    EXPECT_EQ(text, QString::fromUtf8(f.readAll()));
}

class SampleReport : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_rows = sample::movements({60, 45, 30});
        m_db = path("Sample.mdb");
        sample::createDatabase(m_db, m_rows);
        m_crystal.setTemplateFolder(VELMORA_REPORTS_DIR);
        m_crystal.setReportFileName(QStringLiteral("sample_listing.rpt"));
        m_crystal.setDataFile(0, m_db);
        m_crystal.setFormula(0, QStringLiteral("Empresa= 'O'Neill S.L.'"));
        m_crystal.setWindowTitle(QStringLiteral("Listado de movimientos"));
        m_crystal.setPrintDate(text::Date(2024, 6, 15));
        m_crystal.setPreviewHandler([](auto, const QString &) { ADD_FAILURE() << "unexpected preview"; });
        m_crystal.setPrintHandler([](const auto &, auto &) { ADD_FAILURE() << "unexpected print"; });
    }

    std::filesystem::path path(const char *name) const
    {
        return std::filesystem::path(m_dir.path().toStdString()) / name;
    }

    // The detail lines of a page ("dd/mm/yyyy | concept | amount | balance"), split.
    static std::vector<QStringList> detailLines(const report::Page &page)
    {
        static const QRegularExpression date(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\| "));
        std::vector<QStringList> out;
        for (const QString &line : page.textLines())
            if (date.match(line).hasMatch())
                out.push_back(line.split(QStringLiteral(" | ")));
        return out;
    }

    // The first line of the document starting with prefix, with its page (0-based); -1 when none.
    static std::pair<int, QString> find(const report::Document &doc, const QString &prefix)
    {
        for (std::size_t p = 0; p < doc.pages.size(); ++p)
            for (const QString &line : doc.pages[p].textLines())
                if (line.startsWith(prefix))
                    return {static_cast<int>(p), line};
        return {-1, {}};
    }

    QTemporaryDir m_dir;
    std::vector<sample::Movement> m_rows;
    std::filesystem::path m_db;
    report::Crystal m_crystal;
};
