// The texts of the two legal pages as data: the sections in order, bodies in the agreed plain-text
// shape (paragraphs, "• " items, numbered steps), and the operator's addresses where they belong.

#include "features/legal/legal_texts.h"

#include <QRegularExpression>
#include <QTest>

using namespace kavri::legal;

namespace {

// Checks the section lists as plain data, with no view loaded. Most data rows name a page and
// often a section number; sectionsOf picks the page's list and numbered finds the section by the
// number in its title. blocksOf, isItem and stepNumber read the bodies by one shared convention:
// an empty line parts blocks, "• " opens an item and "3. " opens a step. The shape test holds
// every body to that convention, and the list counts rely on it. Expected addresses are taken from
// operatorInfo.
const QList<LegalSection> &sectionsOf(const QString &page)
{
    return page == QLatin1String("terms") ? termsSections() : privacySections();
}

// The section whose title starts with "<number>. ".
LegalSection numbered(const QString &page, int number)
{
    // The dot and space belong to the prefix so that 2 finds "2. Description of Service" and not
    // "20. No Guarantee of Sales".
    const QString prefix = QString::number(number) + QStringLiteral(". ");
    for (const LegalSection &s : sectionsOf(page)) {
        if (s.title.startsWith(prefix))
            return s;
    }
    // An unknown number gives a section with empty title and body, so callers fail on their own
    // checks instead of reading past the list.
    return {};
}

// Blocks are the parts of a body between empty lines.
QStringList blocksOf(const QString &body)
{
    // Empty parts are kept, and even an empty body gives one empty block, so first() and last() on
    // the result have an element to return.
    return body.split(QStringLiteral("\n\n"));
}

// The bullet and its space take one QChar each, so the item's own text starts at index 2.
bool isItem(const QString &line)
{
    return line.startsWith(QStringLiteral("• "));
}

// "3. Text": the step's number, or 0 when the line is no step.
int stepNumber(const QString &line)
{
    // A space and then a visible character must follow the dot, so a line starting "13.5" is no
    // step and gives 0, while "3. Text" gives 3. The pattern is static to be compiled only once.
    static const QRegularExpression step(QStringLiteral("^(\\d+)\\. \\S"));
    const auto match = step.match(line);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class TestLegalTexts : public QObject
{
    Q_OBJECT
private slots:
    // The rows hold each page's complete list, numbers included, so adding, removing, renaming or
    // moving a section means changing the row as well.
    void sectionTitlesInOrder_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("terms") << "terms"
                               << QStringList{"1. Acceptance of Terms",
                                              "2. Description of Service",
                                              "3. Account Registration",
                                              "4. Seller Obligations",
                                              "5. Buyer Obligations",
                                              "6. Payments & Fees",
                                              "7. Prohibited Items & Activities",
                                              "8. Intellectual Property",
                                              "9. Dispute Resolution",
                                              "10. Limitation of Liability",
                                              "11. Termination",
                                              "12. Changes to Terms",
                                              "13. Governing Law",
                                              "14. Content License & Marketing",
                                              "15. Promotional Use of Your Listings",
                                              "16. Communications & Notifications",
                                              "17. Account Deletion Policy",
                                              "18. Marketplace Disclaimer",
                                              u8("19. No Warranty \u2014 \"As Is\""),
                                              "20. No Guarantee of Sales",
                                              "21. Indemnification",
                                              "22. Seller Responsibility",
                                              "23. User Content",
                                              "24. Refunds, Disputes & Chargebacks",
                                              "25. Arbitration",
                                              "26. Force Majeure",
                                              "27. Contact"};
        QTest::newRow("privacy") << "privacy"
                                 << QStringList{"1. Introduction",
                                                "2. Information We Collect",
                                                "3. How We Use Your Information",
                                                "4. Sharing Your Information",
                                                "5. Data Storage & Security",
                                                "6. Your Rights",
                                                "7. Cookies",
                                                "8. Children's Privacy",
                                                "9. Changes to This Policy",
                                                "10. Contact Us"};
    }
    void sectionTitlesInOrder()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, titles);
        QStringList actual;
        for (const LegalSection &s : sectionsOf(page))
            actual << s.title;
        // Comparing whole lists checks count, order and wording at once.
        QCOMPARE(actual, titles);
    }

    // Every body follows the plain-text shape the view draws: no stray whitespace, no empty
    // paragraphs, no unfilled placeholder, list blocks made only of well-formed items or of steps
    // counting up from 1.
    void bodiesAreWellFormed_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("terms") << "terms";
        QTest::newRow("privacy") << "privacy";
    }
    void bodiesAreWellFormed()
    {
        QFETCH(QString, page);
        for (const LegalSection &s : sectionsOf(page)) {
            // The section's title goes into the failure messages, since one data row covers all
            // sections of a page. It is a local so that constData() stays valid through the checks
            // below.
            const QByteArray where = s.title.toUtf8();
            QVERIFY2(!s.body.trimmed().isEmpty(), where.constData());
            QVERIFY2(s.body == s.body.trimmed(), where.constData());
            // Three line breaks in a row would be split after the second, leaving the next block
            // to start with a stray break.
            QVERIFY2(!s.body.contains(QStringLiteral("\n\n\n")), where.constData());
            // A brace in a finished body is taken as a placeholder that was not filled in.
            QVERIFY2(!s.body.contains(QLatin1Char('{')) && !s.body.contains(QLatin1Char('}')), where.constData());
            // An ordinary paragraph has to be a single line. A block of several lines passes only
            // when all its lines are items, when all are steps, or when it holds the e-mail emoji,
            // which lets the contact lines through.
            for (const QString &block : blocksOf(s.body)) {
                const QStringList lines = block.split(QLatin1Char('\n'));
                // Both counters restart with each block, so every procedure has to begin at 1
                // again.
                int items = 0;
                // Doubles as the number expected next: it is raised before the comparison, so
                // steps 1, 2, 3 pass, while 1, 3 fails at the second line, where 2 is expected.
                int steps = 0;
                for (const QString &line : lines) {
                    // This has to come before the bullet check: a bare "• " is already refused
                    // here for its trailing space, so the next check can read the character at
                    // index 2.
                    QVERIFY2(!line.trimmed().isEmpty() && line == line.trimmed(), (where + " / " + line.toUtf8()).constData());
                    // A bullet must be followed by exactly one space and then text; "•Text" and a
                    // bullet with two spaces both fail.
                    QVERIFY2(!line.startsWith(QStringLiteral("•")) || (isItem(line) && !line.at(2).isSpace()),
                             (where + " / " + line.toUtf8()).constData());
                    if (isItem(line))
                        ++items;
                    else if (stepNumber(line) > 0)
                        QVERIFY2(stepNumber(line) == ++steps, (where + " / " + line.toUtf8()).constData());
                }
                // A block is a paragraph, a list of items or a procedure, never a mix.
                if (lines.size() > 1)
                    QVERIFY2(items == lines.size() || steps == lines.size() || block.contains(u8("\U0001F4E7")),
                             (where + " / " + block.toUtf8()).constData());
                else
                    QVERIFY2(items <= 1 && steps <= 1, where.constData());
            }
        }
    }

    // The two counts use different units: itemLists counts blocks that are lists, steps counts
    // single lines. Terms 7 thus has 2 for its two separate lists, and terms 9 has 4 for one line
    // per step.
    void listsWhereTheSectionsHaveThem_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("itemLists");
        QTest::addColumn<int>("steps");
        QTest::newRow("terms 2, what the service offers") << "terms" << 2 << 1 << 0;
        QTest::newRow("terms 3, the user's duties") << "terms" << 3 << 1 << 0;
        QTest::newRow("terms 4, sellers") << "terms" << 4 << 1 << 0;
        QTest::newRow("terms 5, buyers") << "terms" << 5 << 1 << 0;
        QTest::newRow("terms 6, payment services") << "terms" << 6 << 1 << 0;
        QTest::newRow("terms 7, items and conduct") << "terms" << 7 << 2 << 0;
        QTest::newRow("terms 9, four steps") << "terms" << 9 << 0 << 4;
        QTest::newRow("terms 11, grounds") << "terms" << 11 << 1 << 0;
        QTest::newRow("terms 21, indemnified claims") << "terms" << 21 << 1 << 0;
        QTest::newRow("privacy 2, given and collected") << "privacy" << 2 << 2 << 0;
        QTest::newRow("privacy 3, purposes") << "privacy" << 3 << 1 << 0;
        QTest::newRow("privacy 6, rights") << "privacy" << 6 << 1 << 0;
    }
    void listsWhereTheSectionsHaveThem()
    {
        QFETCH(QString, page);
        QFETCH(int, number);
        QFETCH(int, itemLists);
        QFETCH(int, steps);
        const LegalSection s = numbered(page, number);
        // Tells a missing section apart from one that merely has no lists; both would count 0
        // below.
        QVERIFY(!s.title.isEmpty());
        int lists = 0;
        int stepLines = 0;
        for (const QString &block : blocksOf(s.body)) {
            const QStringList lines = block.split(QLatin1Char('\n'));
            // Looking at the first line is enough, because bodiesAreWellFormed refuses a block
            // that mixes items with other lines.
            if (isItem(lines.first()))
                ++lists;
            // Steps are added up over all blocks of the section, whichever block they stand in.
            for (const QString &line : lines)
                stepLines += stepNumber(line) > 0 ? 1 : 0;
        }
        QCOMPARE(lists, itemLists);
        QCOMPARE(stepLines, steps);
    }

    void addressesWhereTheSectionsNameThem_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("address");
        // Taken from operatorInfo rather than written out, so the rows need no edit when an
        // address changes there.
        const QString support = QString::fromLatin1(operatorInfo::supportEmail);
        const QString privacy = QString::fromLatin1(operatorInfo::privacyEmail);
        QTest::newRow("terms 17, deletion by e-mail") << "terms" << 17 << support;
        QTest::newRow("terms 24, before a chargeback") << "terms" << 24 << support;
        QTest::newRow("terms 25, before arbitration") << "terms" << 25 << support;
        QTest::newRow("privacy 6, exercising rights") << "privacy" << 6 << privacy;
        QTest::newRow("privacy 8, children's data") << "privacy" << 8 << privacy;
        QTest::newRow("privacy 10, contact") << "privacy" << 10 << privacy;
    }
    void addressesWhereTheSectionsNameThem()
    {
        QFETCH(QString, page);
        QFETCH(int, number);
        QFETCH(QString, address);
        // The address may stand anywhere in the body. If the section is missing, its body is empty
        // and the check fails with the address as the message.
        QVERIFY2(numbered(page, number).body.contains(address), qPrintable(address));
    }

    // The last block of each contact section: exactly three lines, e-mail, web page and place,
    // each after its emoji.
    void contactLines_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("lines");
        // Both place lines are built from these, but only the privacy page names the city between
        // company and country.
        const QString company = QString::fromLatin1(operatorInfo::company);
        const QString city = QString::fromLatin1(operatorInfo::city);
        const QString country = QString::fromLatin1(operatorInfo::country);
        // The terms page lists contactEmail here, a different constant from the supportEmail
        // expected in its other sections.
        QTest::newRow("terms") << "terms" << 27
                               << QStringList{u8("\U0001F4E7 ") + QString::fromLatin1(operatorInfo::contactEmail),
                                              u8("\U0001F310 ") + QString::fromLatin1(operatorInfo::termsUrl),
                                              u8("\U0001F4CD ") + company + QStringLiteral(", ") + country};
        QTest::newRow("privacy") << "privacy" << 10
                                 << QStringList{u8("\U0001F4E7 ") + QString::fromLatin1(operatorInfo::privacyEmail),
                                                u8("\U0001F310 ") + QString::fromLatin1(operatorInfo::privacyUrl),
                                                u8("\U0001F4CD ") + company + QStringLiteral(", ") + city
                                                    + QStringLiteral(", ") + country};
    }
    void contactLines()
    {
        QFETCH(QString, page);
        QFETCH(int, number);
        QFETCH(QStringList, lines);
        const QStringList blocks = blocksOf(numbered(page, number).body);
        // The contact lines must follow at least one other block, so a body of contact lines alone
        // fails, as does the empty body of a missing section.
        QVERIFY(blocks.size() >= 2);
        // The order counts too: the same three lines in another order fail, as does a fourth line.
        QCOMPARE(blocks.last().split(QLatin1Char('\n')), lines);
    }

    // Cross-references in the terms ("see Section 7") must land on the section meant.
    void sectionReferencesPointAtTheirSections()
    {
        // Takes the whole number, so "Section 25" is read as 25 and not as 2.
        static const QRegularExpression reference(QStringLiteral("Section (\\d+)"));
        // For each section the terms may refer to, a piece of the title it must have. A reference
        // to another section needs an entry here first.
        const QHash<int, QString> meant{{7, QStringLiteral("Prohibited")},
                                        {9, QStringLiteral("Dispute")},
                                        {14, QStringLiteral("Content License")},
                                        {25, QStringLiteral("Arbitration")}};
        int seen = 0;
        for (const LegalSection &s : termsSections()) {
            // A body can hold several references, and each one is checked.
            for (auto it = reference.globalMatch(s.body); it.hasNext();) {
                const int number = it.next().captured(1).toInt();
                // Has to come before the title check: for an unknown number value() returns an
                // empty string, which every title contains, so the reference would pass unnoticed.
                QVERIFY2(meant.contains(number), qPrintable(s.title + QStringLiteral(": Section ") + QString::number(number)));
                // If sections are renumbered and the references are not, this fails: with
                // Arbitration moved to 26, "Section 25" would find a title without that word.
                QVERIFY2(numbered(QStringLiteral("terms"), number).title.contains(meant.value(number)),
                         qPrintable(s.title));
                ++seen;
            }
        }
        // Without a minimum the test would also pass if the pattern matched nothing at all.
        // Repeated references to one section count each time, so this is not a count of distinct
        // sections.
        QVERIFY(seen >= 4);
    }
};

QTEST_MAIN(TestLegalTexts)
#include "tst_legal_texts.moc"
