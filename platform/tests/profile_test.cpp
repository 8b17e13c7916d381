// Private-profile semantics of Profile and ProfileBatch, on real files in a temporary folder.
#include "gbk.h"
#include "profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

namespace {

// Googletest builds a new fixture for each test, so each one gets its own empty folder. Profile is
// called through static functions and its cache outlives the fixture, which is why SetUp clears
// it.
class ProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(m_tmp.isValid());
        Profile::forgetAll();
    }

    QString path(const QString &name = QStringLiteral("p.ini")) const { return m_tmp.filePath(name); }

    // Writes bytes behind Profile's back (as another program would) and makes sure the cache
    // cannot mistake the new file for the old one.
    void putBytes(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is closed when f goes out of scope, so the bytes have left its buffer before
        // the test calls Profile again.
        f.write(bytes);
    }
    // Texts in the tests are Unicode but the files hold GBK, where a Chinese character takes two
    // bytes.
    void putText(const QString &file, const QString &text) { putBytes(file, gbk::encode(text)); }

    QByteArray bytesOf(const QString &file) const
    {
        QFile f(file);
        // A missing file and an empty one both give an empty array; tests that care about the
        // difference ask QFile::exists.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString textOf(const QString &file) const { return gbk::decode(bytesOf(file)); }

    QTemporaryDir m_tmp;
};

// ---- reading ------------------------------------------------------------------------------------

struct ReadCase
{
    const char *name;
    QString file; // null: no file at all
    QString section, key;
    // Counted in GBK bytes with one kept for the terminator, so 4 leaves room for three. "a中" fits
    // exactly (1 + 2), while "ab中文" is cut to "ab" because half a character is never returned.
    int buffer;
    QString expected;
};

// Googletest finds this by argument lookup and prints the row's name in failures instead of a dump
// of the struct's bytes.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProfileReadString : public ProfileTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(ProfileReadString, GivesWhatTheOriginalGave)
{
    const ReadCase &c = GetParam();
    // isNull, not isEmpty: the row with "" writes an empty file, the row with QString() leaves no
    // file at all.
    if (!c.file.isNull())
        putText(path(), c.file);
    // The default is a text that no row stores, so a key found with an empty value ("") can be
    // told from a key not found ("dflt").
    EXPECT_EQ(Profile::readString(path(), c.section, c.key, QStringLiteral("dflt"), c.buffer), c.expected);
}

const ReadCase kReadCases[] = {
    {"first_section_wins", "[a]\nk=1\n[A]\nk=2\nj=3\n", "a", "k", 256, "1"},
    {"later_duplicate_section_not_searched", "[a]\nk=1\n[A]\nk=2\nj=3\n", "a", "j", 256, "dflt"},
    {"first_key_wins", "[a]\nk=1\nK=2\n", "a", "k", 256, "1"},
    {"names_ignore_case", "[Main]\nWorkPath=x\n", "MAIN", "workpath", 256, "x"},
    {"blanks_around_equals", "[a]\n  key  =   value with blanks \t\n", "a", "key", 256, "value with blanks"},
    {"blanks_in_header", "[ a ]\nk=v\n", "a", "k", 256, "v"},
    {"double_quotes_stripped", "[a]\nk=\" padded \"\n", "a", "k", 256, " padded "},
    {"single_quotes_stripped", "[a]\nk='x'\n", "a", "k", 256, "x"},
    {"only_one_pair_stripped", "[a]\nk=\"\"x\"\"\n", "a", "k", 256, "\"x\""},
    {"unmatched_quotes_kept", "[a]\nk=\"x'\n", "a", "k", 256, "\"x'"},
    {"lone_quote_kept", "[a]\nk=\"\n", "a", "k", 256, "\""},
    {"empty_quotes_empty", "[a]\nk=\"\"\n", "a", "k", 256, ""},
    {"empty_value_is_found", "[a]\nk=\n", "a", "k", 256, ""},
    {"no_newline_at_end", "[a]\nk=last", "a", "k", 256, "last"},
    {"crlf_lines", "[a]\r\nk=v\r\nj=w\r\n", "a", "k", 256, "v"},
    {"value_keeps_inner_equals", "[a]\nk=x=y\n", "a", "k", 256, "x=y"},
    {"comment_is_no_key", "[a]\n;k=v\n", "a", ";k", 256, "dflt"},
    {"key_before_any_section_unseen", "k=v\n[a]\n", "a", "k", 256, "dflt"},
    {"bare_line_is_the_keys_line_and_reads_as_absent", "[a]\n  flag \t\nflag=on\n", "a", "FLAG", 256, "dflt"},
    {"bare_line_alone_reads_as_absent", "[a]\njusttext\n", "a", "justtext", 256, "dflt"},
    {"vertical_tab_and_form_feed_trimmed", "[a]\nk4=v\x0b\nk5=\x0c w \x0b\x0c\n", "a", "k4", 256, "v"},
    {"form_feed_before_a_value_trimmed", "[a]\nk4=v\x0b\nk5=\x0c w \x0b\x0c\n", "a", "k5", 256, "w"},
    {"names_trimmed_of_vertical_tab", "[\x0b a\x0c]\n\x0bk\x0c=v\n", "a", "k", 256, "v"},
    {"equals_first_is_no_key", "[a]\n=v\n", "a", "=v", 256, "dflt"},
    {"only_space_and_tab_trimmed", "[a]\nk=\t \u3000\u3000春节快乐\u3000 \t\n", "a", "k", 256,
     "\u3000\u3000春节快乐\u3000"},
    {"full_width_space_is_part_of_a_name", "[a]\n\u3000k=v\n", "a", "k", 256, "dflt"},
    {"tabs_around_chinese_names", "[\t订单 ]\n\t名称 \t=\t 值 \t\n", "订单", "名称", 256, "值"},
    {"quotes_inside_blanks_stripped", "[a]\nk= \" x \" \n", "a", "k", 256, " x "},
    {"quoted_full_width_space", "[a]\nk=\"\u3000\"\n", "a", "k", 256, "\u3000"},
    {"euro_sign", "[a]\nk=\u20ac5\n", "a", "k", 256, "\u20ac5"},
    {"gbk_text", "[订单]\n名称=相册 一号\n", "订单", "名称", 256, "相册 一号"},
    {"cut_at_buffer", "[a]\nk=abcdef\n", "a", "k", 4, "abc"},
    {"cut_before_half_a_chinese_char", "[a]\nk=ab中文\n", "a", "k", 4, "ab"},
    {"chinese_char_fits_exactly", "[a]\nk=a中b\n", "a", "k", 4, "a中"},
    {"buffer_of_one_is_empty", "[a]\nk=abc\n", "a", "k", 1, ""},
    {"empty_file", "", "a", "k", 256, "dflt"},
    {"missing_file", QString(), "a", "k", 256, "dflt"},
    {"missing_section", "[b]\nk=v\n", "a", "k", 256, "dflt"},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ProfileReadString, ::testing::ValuesIn(kReadCases),
                         [](const auto &info) { return std::string(info.param.name); });

// No file is written here, so both calls answer with the default. It passes through the same
// buffer limit as a stored value: a buffer of 3 leaves two characters and the terminator.
TEST_F(ProfileTest, DefaultLosesTrailingBlanksAndFitsTheBuffer)
{
    EXPECT_EQ(Profile::readString(path(), "a", "k", "abc  "), "abc");
    EXPECT_EQ(Profile::readString(path(), "a", "k", "abcdef", 3), "ab");
}

struct IntCase
{
    const char *value; // null: key missing
    int expected;      // with default 77
};

// Reading stops at the first character that is no digit, so "12.9" gives 12 and "0x10" gives 0.
// The sign must touch the digits, which makes "- 5" a 0. Text without a number is 0, but an empty
// value counts as missing and gives the default. Numbers out of range are held at INT_MAX or
// INT_MIN.
TEST_F(ProfileTest, IntegersAreLeadingDigitsWithSign)
{
    const IntCase cases[] = {
        {"42", 42},
        {"-12abc", -12},
        {"+7", 7},
        {" 12 ", 12},
        {"abc", 0},
        {"", 77},
        {nullptr, 77},
        {"\"42\"", 42},
        {"0x10", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"12.9", 12},
        {"- 5", 0},
    };
    for (const IntCase &c : cases) {
        // The rows rewrite one path in quick succession; dropping the cache makes each read start
        // from the file just written.
        Profile::forgetAll();
        // A null value leaves the section without its key, which is not the same file as one with
        // "k=".
        putText(path(), c.value ? QStringLiteral("[a]\nk=%1\n").arg(QLatin1String(c.value)) : QStringLiteral("[a]\n"));
        EXPECT_EQ(Profile::readInt(path(), "a", "k", 77), c.expected) << (c.value ? c.value : "(missing)");
    }
}

TEST_F(ProfileTest, ListsSectionsAndKeysOnceInFileOrder)
{
    // "top" stands before any section and shows up nowhere. "X" repeats "x" and "[B]" repeats
    // "[b]", so neither is listed again, and "z" is left out because keys come from the first
    // "[b]" alone.
    putText(path(), "top=1\n[b]\nx=1\ny=2\nX=3\n[a]\n[B]\nz=1\n");
    EXPECT_EQ(Profile::sectionNames(path()), QStringList({"b", "a"}));
    EXPECT_EQ(Profile::keyNames(path(), "B"), QStringList({"x", "y"}));
    EXPECT_TRUE(Profile::hasSection(path(), "A"));
    EXPECT_FALSE(Profile::hasSection(path(), "c"));
    // A missing file gives an empty list, just as a file without sections does.
    EXPECT_TRUE(Profile::sectionNames(path("none.ini")).isEmpty());
}

TEST_F(ProfileTest, EveryCallTrimsTheNamesItIsGiven)
{
    EXPECT_TRUE(Profile::writeString(path(), "  s  ", "\tk ", "v"));
    // The names are trimmed before they are stored, not only when compared. A new file gets CRLF
    // line ends.
    EXPECT_EQ(textOf(path()), "[s]\r\nk=v\r\n");
    EXPECT_EQ(Profile::readString(path(), "  s  ", "\tk "), "v");
    EXPECT_EQ(Profile::readString(path(), " S\t", " K"), "v");
    EXPECT_TRUE(Profile::writeInt(path(), " s ", " n ", 7));
    EXPECT_EQ(Profile::readInt(path(), "\ts", "n\t"), 7);
    EXPECT_TRUE(Profile::hasSection(path(), " s "));
    EXPECT_EQ(Profile::keyNames(path(), " s "), QStringList({"k", "n"}));
    EXPECT_TRUE(Profile::removeKey(path(), " s ", " k "));
    EXPECT_EQ(Profile::readString(path(), "s", "k", "gone"), "gone");
    // Only space and tab are blanks: a full-width space belongs to the name.
    EXPECT_TRUE(Profile::writeString(path(), "s", "\u3000k", "w"));
    EXPECT_EQ(Profile::readString(path(), "s", "k", "none"), "none");
    EXPECT_EQ(Profile::readString(path(), "s", "\u3000k "), "w");
    // A section name of blanks alone is empty after trimming, and the read falls back to the
    // default.
    EXPECT_EQ(Profile::readString(path(), "  ", "k", "none"), "none");
}

TEST_F(ProfileTest, ValuesKeepFullWidthSpaces)
{
    // A customer's text, indented with full-width spaces, comes back as written.
    const QString text = "\u3000\u3000春节快乐\u3000";
    EXPECT_TRUE(Profile::writeString(path(), "t", "textstr", text));
    // U+3000 is the byte pair A1 A1 in GBK. The bytes are compared so that a loss on writing
    // cannot be hidden by a matching loss on reading.
    EXPECT_EQ(bytesOf(path()),
              gbk::encode("[t]\r\ntextstr=") + "\xa1\xa1\xa1\xa1" + gbk::encode("春节快乐") + "\xa1\xa1\r\n");
    EXPECT_EQ(Profile::readString(path(), "t", "textstr"), text);
    // The first read may be answered from the cache; the second has to decode the file.
    Profile::forgetAll();
    EXPECT_EQ(Profile::readString(path(), "t", "textstr"), text);
}

TEST_F(ProfileTest, EuroSignIsByte80BothWays)
{
    // The literal is split because a hex escape takes in all hex digits that follow: "\x805" would
    // be one escape, not the byte 80 and a "5".
    putBytes(path(), "[a]\r\nk=\x80"
                     "5\r\n");
    EXPECT_EQ(Profile::readString(path(), "a", "k"), "\u20ac5");
    EXPECT_TRUE(Profile::writeString(path(), "a", "j", "\u20ac6"));
    Profile::forgetAll();
    // The old line keeps its byte 80 and the new line is encoded with the same one.
    EXPECT_EQ(bytesOf(path()), "[a]\r\nk=\x80"
                               "5\r\nj=\x80"
                               "6\r\n");
    EXPECT_EQ(Profile::readString(path(), "a", "j"), "\u20ac6");
}

// ---- writing ------------------------------------------------------------------------------------

TEST_F(ProfileTest, WriteChangesOnlyItsLine)
{
    const QString before = "; settings\r\n[main]\r\n  web = old \r\n\r\n; next\r\n[other]\r\nk=1\r\n";
    putText(path(), before);
    EXPECT_TRUE(Profile::writeString(path(), "MAIN", "Web", "new.host"));
    // The key keeps the file's spelling "web", not the "Web" of the call, and the blanks around it
    // are dropped because the whole line is written anew. The header, comments and blank lines
    // stay as they were.
    EXPECT_EQ(textOf(path()), "; settings\r\n[main]\r\nweb=new.host\r\n\r\n; next\r\n[other]\r\nk=1\r\n");
    EXPECT_EQ(Profile::readString(path(), "main", "web"), "new.host");
}

TEST_F(ProfileTest, NewKeyGoesAfterTheLastKeyOfItsSection)
{
    // The comment stands above "[b]" and speaks of it, so a key added to "[a]" must land before
    // it, right after "k=1".
    putText(path(), "[a]\nk=1\n; about b\n\n[b]\nk=2\n");
    EXPECT_TRUE(Profile::writeString(path(), "a", "j", "x"));
    EXPECT_TRUE(Profile::writeString(path(), "b", "j", "y"));
    EXPECT_EQ(textOf(path()), "[a]\nk=1\nj=x\n; about b\n\n[b]\nk=2\nj=y\n");
}

TEST_F(ProfileTest, MissingSectionIsAppendedAndCommentsStay)
{
    // The last line has no line end. Without one added first, the new header would become part of
    // the comment.
    putText(path(), "; made by hand\n[a]\nk=1\n\n; trailing comment");
    EXPECT_TRUE(Profile::writeString(path(), "新节", "键", "值"));
    EXPECT_EQ(bytesOf(path()), gbk::encode("; made by hand\n[a]\nk=1\n\n; trailing comment\n[新节]\n键=值\n"));
}

TEST_F(ProfileTest, KeepsTheFilesLineEnds)
{
    // The blank first line is enough to settle the style: its "\n" is used for the new lines,
    // where a new file would get CRLF.
    putText(path(), "\n[a]\nk=1\n");
    EXPECT_TRUE(Profile::writeInt(path(), "b", "k", 2));
    EXPECT_EQ(textOf(path()), "\n[a]\nk=1\n[b]\nk=2\n");
    // "k=1" is the last line and has no end, so it gets a CRLF before "j=2" can follow.
    putText(path("crlf.ini"), "[a]\r\nk=1");
    EXPECT_TRUE(Profile::writeInt(path("crlf.ini"), "a", "j", 2));
    EXPECT_EQ(textOf(path("crlf.ini")), "[a]\r\nk=1\r\nj=2\r\n");
}

TEST_F(ProfileTest, UntouchedLinesKeepTheirOwnLineEnds)
{
    // Line ends are mixed on purpose, so that a writer which puts one style on the whole file
    // would show.
    putText(path(), "[a]\r\nk=1\nj=2\r\n; note\n\n[b]\r\nx=1");
    EXPECT_TRUE(Profile::writeInt(path(), "a", "k", 5));
    // "k=5" keeps the bare "\n" of the line it replaces although the first line ends in CRLF, and
    // "x=1" still ends without a break.
    EXPECT_EQ(textOf(path()), "[a]\r\nk=5\nj=2\r\n; note\n\n[b]\r\nx=1");
    // New lines take the first line's end; the last line gets one when a line follows it.
    EXPECT_TRUE(Profile::writeInt(path(), "b", "y", 2));
    EXPECT_EQ(textOf(path()), "[a]\r\nk=5\nj=2\r\n; note\n\n[b]\r\nx=1\r\ny=2\r\n");
}

TEST_F(ProfileTest, BareLineIsTheKeysLine)
{
    // A line without '=' names a key without a value, which reads as absent: a write replaces
    // that line, so every reader sees the value written.
    putText(path(), "[a]\r\n  Flag \r\nflag=old\r\nx=1\r\n");
    EXPECT_EQ(Profile::readString(path(), "a", "flag", "dflt"), "dflt");
    EXPECT_EQ(Profile::readInt(path(), "a", "flag", 7), 7);
    EXPECT_EQ(Profile::keyNames(path(), "a"), QStringList({"Flag", "x"}));
    EXPECT_TRUE(Profile::writeString(path(), "a", "flag", "on"));
    EXPECT_EQ(textOf(path()), "[a]\r\nFlag=on\r\nflag=old\r\nx=1\r\n");
    EXPECT_EQ(Profile::readString(path(), "a", "flag"), "on");
    putText(path(), "[a]\nflag\nx=1\n");
    EXPECT_TRUE(Profile::removeKey(path(), "a", "flag"));
    EXPECT_EQ(textOf(path()), "[a]\nx=1\n");
}

struct WriteCase
{
    const char *name;
    QString before; // the file
    QString value;  // written to [a] k4
    QString after;  // the file then
    QString reads;  // what k4 reads then
};

void PrintTo(const WriteCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProfileWriteString : public ProfileTest, public ::testing::WithParamInterface<WriteCase>
{
};

// A written line holds its value trimmed, as it reads back; the line it replaces may be one
// without a value.
TEST_P(ProfileWriteString, WritesTheLineTrimmed)
{
    const WriteCase &c = GetParam();
    putText(path(), c.before);
    EXPECT_TRUE(Profile::writeString(path(), "a", "k4", c.value));
    EXPECT_EQ(textOf(path()), c.after);
    Profile::forgetAll();
    EXPECT_EQ(Profile::readString(path(), "a", "k4", "dflt"), c.reads);
}

const WriteCase kWriteCases[] = {
    {"value_blanks_dropped", "[a]\n", " \t\x0bv w\x0c ", "[a]\nk4=v w\n", "v w"},
    {"line_with_vertical_tab_rewritten_trimmed", "[a]\nk4=v\x0b\n", "v", "[a]\nk4=v\n", "v"},
    {"bare_line_replaced", "[a]\n k4 \nx=1\n", "on", "[a]\nk4=on\nx=1\n", "on"},
    {"full_width_space_kept", "[a]\n", "\u3000v\u3000", "[a]\nk4=\u3000v\u3000\n", "\u3000v\u3000"},
    {"only_blanks_is_empty", "[a]\nk4=x\n", " \x0c", "[a]\nk4=\n", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, ProfileWriteString, ::testing::ValuesIn(kWriteCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProfileTest, NewKeyInASectionWithoutKeysGoesAfterItsLastNonBlankLine)
{
    putText(path(), "[a]\n; only notes\n\n  \n\n[b]\n\n\n");
    EXPECT_TRUE(Profile::writeString(path(), "a", "k", "v"));
    EXPECT_TRUE(Profile::writeString(path(), "a", "j", "w"));
    EXPECT_TRUE(Profile::writeString(path(), "b", "k", "v"));
    // In "[a]" the comment is the last line that is not blank, so "k" goes below it and "j" then
    // follows "k" as the last key. "[b]" has only its header, and "k" goes directly under that.
    // The blank lines stay behind the new keys.
    EXPECT_EQ(textOf(path()), "[a]\n; only notes\nk=v\nj=w\n\n  \n\n[b]\nk=v\n\n\n");
}

TEST_F(ProfileTest, WriteIntoDuplicateGoesToFirstSectionAndKey)
{
    putText(path(), "[a]\nk=1\nk=2\n[a]\nk=3\n");
    EXPECT_TRUE(Profile::writeInt(path(), "a", "K", 9));
    // A lookup for "K" finds the first "k" of the first "[a]", the very line a read would answer
    // from, so the new value is what readers see.
    EXPECT_EQ(textOf(path()), "[a]\nk=9\nk=2\n[a]\nk=3\n");
}

TEST_F(ProfileTest, CreatesTheFileButNotItsFolder)
{
    EXPECT_TRUE(Profile::writeString(path(), "a", "k", "v"));
    EXPECT_EQ(textOf(path()), "[a]\r\nk=v\r\n");

    // A folder that does not exist makes the write fail; it is not created on the way.
    const QString deep = m_tmp.filePath("no/such/folder/p.ini");
    EXPECT_FALSE(Profile::writeString(deep, "a", "k", "v"));
    EXPECT_FALSE(QDir(m_tmp.filePath("no")).exists());
    // The failed write leaves nothing in the cache either, so a read gives the default and not the
    // lost value.
    EXPECT_EQ(Profile::readString(deep, "a", "k", "gone"), "gone");
}

TEST_F(ProfileTest, ValueWithLineBreaksStaysOneLine)
{
    // A value from outside must not be able to add keys or sections to the file.
    EXPECT_TRUE(Profile::writeString(path(), "1", "memo", "a\r\n[idcount]\nidmax=1"));
    EXPECT_EQ(Profile::sectionNames(path()), QStringList({"1"}));
    // CR and LF each become one blank, which is why two stand before "[idcount]" and one before
    // "idmax".
    EXPECT_EQ(Profile::readString(path(), "1", "memo"), "a  [idcount] idmax=1");
    // Names are refused where values are altered: written as "a=b=v", the line would read back as
    // key "a" with the value "b=v".
    EXPECT_FALSE(Profile::writeString(path(), "1", "a=b", "v"));
    EXPECT_FALSE(Profile::writeString(path(), "x\ny", "k", "v"));
    // An empty key would give a line starting with "=", which no read takes for a key.
    EXPECT_FALSE(Profile::writeString(path(), "1", "", "v"));
}

TEST_F(ProfileTest, RemovesKeysAndSections)
{
    putText(path(), "[a]\nk=1\nj=2\nK=3\n[b]\nk=1\n[A]\nk=4\n");
    // Both "k" and "K" go from the first section, otherwise the second would come to light as the
    // key's value. The "[A]" further down is not touched.
    EXPECT_TRUE(Profile::removeKey(path(), "a", "k"));
    EXPECT_EQ(textOf(path()), "[a]\nj=2\n[b]\nk=1\n[A]\nk=4\n");
    // Removing a section takes each section of that name, in any case. Left in place, "[A]" would
    // become the first match and reads would find its "k=4".
    EXPECT_TRUE(Profile::removeSection(path(), "a"));
    EXPECT_EQ(textOf(path()), "[b]\nk=1\n");
    EXPECT_EQ(Profile::readString(path(), "a", "k", "none"), "none");
}

TEST_F(ProfileTest, RewritingTheSameValueLeavesTheFileAlone)
{
    EXPECT_TRUE(Profile::writeString(path(), "a", "k", "v"));
    // The counter runs on through all tests, so only the difference between two readings says
    // anything.
    const quint64 before = Profile::persistCount();
    EXPECT_TRUE(Profile::writeString(path(), "a", "k", "v"));
    EXPECT_EQ(Profile::persistCount(), before);
}

TEST_F(ProfileTest, LeavesNoTemporaryFileBehind)
{
    // Twenty single writes save the file over and over, and the batch below saves another, so both
    // ways of saving get the chance to leave something behind.
    for (int i = 0; i < 20; ++i)
        Profile::writeInt(path(), "a", QStringLiteral("k%1").arg(i), i);
    {
        ProfileBatch batch;
        Profile::writeInt(path("b.ini"), "a", "k", 1);
    }
    // Hidden and system files are listed too, since a temporary file may be either. The names come
    // sorted.
    EXPECT_EQ(QDir(m_tmp.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList({"b.ini", "p.ini"}));
}

// An oversized file must not be mistaken for an empty one when writing: that would replace its
// contents with the one new key.
TEST_F(ProfileTest, FileLargerThanTheLimitReadsAsEmptyAndIsNotWritten)
{
    // Sparse: the file is not written out, and must not be read either. The zeros are a comment.
    putText(path(), "[a]\nk=1\n;");
    {
        QFile f(path());
        // Growing the file fills it with zeros, and the ";" before them makes them part of a
        // comment.
        ASSERT_TRUE(f.resize(Profile::kMaxFileBytes + 1));
    }
    // The default of -1 shows that "k=1" was not read, though it stands at the very start.
    EXPECT_EQ(Profile::readInt(path(), "a", "k", -1), -1);
    EXPECT_TRUE(Profile::sectionNames(path()).isEmpty());
    EXPECT_FALSE(Profile::writeInt(path(), "a", "j", 2));
    EXPECT_FALSE(Profile::removeSection(path(), "a"));
    {
        ProfileBatch batch;
        Profile::writeInt(path(), "a", "j", 2);
        // Inside a batch the refusal surfaces only at the commit, when the file is to be saved.
        EXPECT_FALSE(batch.commit());
    }
    EXPECT_EQ(QFileInfo(path()).size(), Profile::kMaxFileBytes + 1);
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The length is given because the array ends in a zero byte: nine bytes of text and the
        // first zero of the filling.
        EXPECT_EQ(f.read(10), QByteArray("[a]\nk=1\n;\0", 10));
    }

    // At the limit it is read; a write that would take it past the limit fails.
    {
        QFile f(path());
        const QByteArray tail = "\n[b]\nj=2\n";
        // The file shrinks to make room for the tail and grows back to exactly the limit once it
        // is written. The tail's leading line break ends the comment of zeros, so "[b]" starts a
        // line of its own.
        ASSERT_TRUE(f.resize(Profile::kMaxFileBytes - tail.size()));
        // ReadWrite without Truncate keeps the contents; WriteOnly would empty the file.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(f.size()));
        f.write(tail);
    }
    ASSERT_EQ(QFileInfo(path()).size(), Profile::kMaxFileBytes);
    EXPECT_EQ(Profile::readInt(path(), "a", "k"), 1);
    EXPECT_EQ(Profile::readInt(path(), "b", "j"), 2);
    EXPECT_FALSE(Profile::writeString(path(), "b", "more", "x"));
    EXPECT_EQ(QFileInfo(path()).size(), Profile::kMaxFileBytes);
    // The refused key must not linger in the cache, where it would hide that the file does not
    // hold it.
    EXPECT_EQ(Profile::readString(path(), "b", "more", "none"), "none");
    EXPECT_TRUE(Profile::writeInt(path(), "b", "j", 3)); // same length: still fits
    EXPECT_EQ(Profile::readInt(path(), "b", "j"), 3);
}

// ---- cache --------------------------------------------------------------------------------------

TEST_F(ProfileTest, SeesChangesMadeBehindItsBack)
{
    // The values 1, 22 and 333 make each new file one byte longer than the last, so they differ in
    // size even when written within the same tick of the clock.
    putText(path(), "[a]\nk=1\n");
    EXPECT_EQ(Profile::readInt(path(), "a", "k"), 1);
    putText(path(), "[a]\nk=22\n");
    EXPECT_EQ(Profile::readInt(path(), "a", "k"), 22);
    // A write after an outside change keeps the outside change.
    putText(path(), "[a]\nk=333\n");
    EXPECT_TRUE(Profile::writeInt(path(), "a", "j", 4));
    EXPECT_EQ(textOf(path()), "[a]\nk=333\nj=4\n");
    QFile::remove(path());
    // A deleted file must not go on answering from the cache.
    EXPECT_EQ(Profile::readInt(path(), "a", "k", -1), -1);
}

TEST_F(ProfileTest, ReadScopeLooksAtTheDiskOncePerFile)
{
    putText(path(), "[a]\nk=1\n");
    {
        // The scope lasts as long as this object, so it needs a name; a temporary would end at the
        // semicolon.
        const ProfileReadScope scope;
        EXPECT_EQ(Profile::readInt(path(), "a", "k"), 1);
        putText(path(), "[a]\nk=22\n"); // another program, during the scope: not looked at again
        EXPECT_EQ(Profile::readInt(path(), "a", "k"), 1);
        EXPECT_TRUE(Profile::writeInt(path(), "a", "j", 5)); // a write looks at the disk first
        EXPECT_EQ(Profile::readInt(path(), "a", "j"), 5);
        // The write has taken in the outside change, so the scope answers with 22 from here on
        // instead of the 1 it gave before.
        EXPECT_EQ(Profile::readInt(path(), "a", "k"), 22);
    }
    putText(path(), "[a]\nk=333\n");
    EXPECT_EQ(Profile::readInt(path(), "a", "k"), 333); // after the scope the disk counts again
}

TEST_F(ProfileTest, SamePathSpelledTwiceIsOneFile)
{
    EXPECT_TRUE(Profile::writeString(path(), "a", "k", "v"));
    // The double slash and the "." lead to the same file. Were the two spellings cached apart,
    // each could write over the keys of the other.
    const QString doubled = m_tmp.path() + "//./p.ini";
    EXPECT_TRUE(Profile::writeString(doubled, "a", "j", "w"));
    EXPECT_EQ(Profile::readString(path(), "a", "j"), "w");
    EXPECT_EQ(textOf(path()), "[a]\r\nk=v\r\nj=w\r\n");
}

// Each write has to load, change and save as one step. If two threads could interleave there, the
// later save would drop the key of the earlier one and a section would count fewer than 50.
TEST_F(ProfileTest, ThreadsWritingOneFileLoseNoKey)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The number is copied into the lambda because the loop variable changes while the thread
        // runs.
        threads.emplace_back([this, t] {
            for (int i = 0; i < 50; ++i)
                Profile::writeInt(path(), QString::number(t), QStringLiteral("k%1").arg(i), i);
        });
    }
    for (auto &th : threads)
        th.join();
    Profile::forgetAll(); // read back from disk, not from the cache
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(Profile::keyNames(path(), QString::number(t)).size(), 50);
        EXPECT_EQ(Profile::readInt(path(), QString::number(t), "k49"), 49);
    }
}

// ---- batches ------------------------------------------------------------------------------------

TEST_F(ProfileTest, BatchPersistsEachFileOnceAtTheOutermostEnd)
{
    // Counted from here so that the two files of the batch show as exactly two saves.
    const quint64 before = Profile::persistCount();
    {
        ProfileBatch outer;
        // The 500 keys fall into ten sections of 50: key 170 lands in "page3" (170 / 50) and key
        // 499 in "page9".
        for (int i = 0; i < 500; ++i)
            Profile::writeInt(path(), QStringLiteral("page%1").arg(i / 50), QStringLiteral("k%1").arg(i), i);
        {
            // A nested batch joins the outer one: when it ends nothing is saved, and its file
            // waits for the outer end.
            ProfileBatch inner;
            Profile::writeString(path("other.ini"), "main", "k", "v");
        }
        EXPECT_EQ(Profile::persistCount(), before);
        EXPECT_FALSE(QFile::exists(path()));
        // The batch's own thread reads what it wrote; other threads still see the disk.
        EXPECT_EQ(Profile::readInt(path(), "page3", "k170"), 170);
        // Neither the default -1 nor a stored value, so it would show if the thread never set it.
        int seenElsewhere = -2;
        // Joined at once, so the read is over while the batch is still open.
        std::thread([&] { seenElsewhere = Profile::readInt(path(), "page3", "k170", -1); }).join();
        EXPECT_EQ(seenElsewhere, -1);
    }
    EXPECT_EQ(Profile::persistCount(), before + 2);
    Profile::forgetAll();
    EXPECT_EQ(Profile::readInt(path(), "page9", "k499"), 499);
    EXPECT_EQ(Profile::keyNames(path(), "page0").size(), 50);
    EXPECT_EQ(Profile::readString(path("other.ini"), "main", "k"), "v");
}

TEST_F(ProfileTest, BatchKeepsWhatOthersWroteMeanwhile)
{
    putText(path(), "[a]\nk=1\n");
    {
        ProfileBatch batch;
        // This change only waits in the batch. The two below reach the disk first, and the end of
        // the batch has to fit it into the file as it then stands.
        Profile::writeInt(path(), "a", "mine", 1);
        // A batch belongs to its thread, so this write is saved straight away.
        std::thread([&] { Profile::writeInt(path(), "a", "theirs", 2); }).join();
        // Appending raw bytes works because "[a]" is the last section, so the line becomes one of
        // its keys.
        putBytes(path(), bytesOf(path()) + "outside=3\n");
        Profile::writeInt(path(), "a", "k", 5);
    }
    // "k" is changed where it stands, and "mine" goes after the last key, now "outside", although
    // it was written first.
    EXPECT_EQ(textOf(path()), "[a]\nk=5\ntheirs=2\noutside=3\nmine=1\n");
}

TEST_F(ProfileTest, BatchCommitReportsFailureAndKeepsNothing)
{
    // The bad file comes first, to show that its failure does not stop the saving of the good one.
    const QString deep = m_tmp.filePath("missing/p.ini");
    ProfileBatch batch;
    Profile::writeString(deep, "a", "k", "v");
    Profile::writeString(path(), "a", "k", "v");
    EXPECT_FALSE(batch.commit());
    // A change that could not be saved is dropped at the commit, so the batch's own thread no
    // longer reads it either.
    EXPECT_EQ(Profile::readString(deep, "a", "k", "none"), "none");
    EXPECT_FALSE(QDir(m_tmp.filePath("missing")).exists());
    EXPECT_EQ(Profile::readString(path(), "a", "k"), "v"); // the good file was still saved
    // After a commit the batch goes on collecting.
    const quint64 before = Profile::persistCount();
    Profile::writeString(path(), "a", "j", "w");
    EXPECT_EQ(Profile::persistCount(), before);
    EXPECT_TRUE(batch.commit());
    EXPECT_EQ(Profile::persistCount(), before + 1);
}

TEST_F(ProfileTest, RemovalsInsideABatch)
{
    putText(path(), "[a]\nk=1\n[b]\nk=2\n");
    {
        ProfileBatch batch;
        Profile::removeSection(path(), "a");
        // Order counts: the section is removed and then created again. Replayed the other way
        // round, the removal would take "n" with it.
        Profile::writeString(path(), "a", "n", "new");
        Profile::removeKey(path(), "b", "k");
        EXPECT_EQ(Profile::readString(path(), "a", "k", "none"), "none");
    }
    // "[b]" keeps its header after losing its last key. "[a]" now stands behind it because a new
    // section goes to the end.
    EXPECT_EQ(textOf(path()), "[b]\n[a]\nn=new\n");
}

TEST_F(ProfileTest, UntouchedLinesKeepTheirBytes)
{
    // Lines nobody writes go back to the file as they came, even bytes that decode to nothing
    // sensible; a broken character cannot swallow the line break after it.
    const QByteArray before = "; note \x81\r\n[ ]\r\nq=1\r\n[a]\r\nbroken=\xcc\r\nfour=\x81\x30\x81\x30\r\nk=1\r\n";
    putBytes(path(), before);
    EXPECT_TRUE(Profile::writeInt(path(), "a", "k", 2));
    EXPECT_TRUE(Profile::writeString(path(), "a", "new", "值"));
    EXPECT_EQ(bytesOf(path()),
              QByteArray("; note \x81\r\n[ ]\r\nq=1\r\n[a]\r\nbroken=\xcc\r\nfour=\x81\x30\x81\x30\r\nk=2\r\n") +
                  gbk::encode("new=值\r\n"));
    // GBK has no four-byte characters, so each 81 reads as "?" and each 30 stays the digit "0".
    // Only the answer shows this; the file keeps the bytes.
    EXPECT_EQ(Profile::readString(path(), "a", "four"), "?0?0");
    EXPECT_EQ(Profile::readString(path(), "a", "broken"), "?");
}

TEST_F(ProfileTest, ChineseNamesWhoseBytesLookLikeBrackets)
{
    // "\x81\x5d" is one character whose second byte is ']'; "\x81\x5b" one whose second byte is '['.
    const QString closing = gbk::decode("\x81\x5d"), opening = gbk::decode("\x81\x5b");
    ASSERT_EQ(closing.size(), 1);
    // A search for "]" byte by byte would end the header inside its first character, so the
    // brackets must be found in decoded text.
    putBytes(path(), "[\x81\x5dx]\n\x81\x5b=v\n");
    EXPECT_EQ(Profile::sectionNames(path()), QStringList({closing + "x"}));
    EXPECT_EQ(Profile::readString(path(), closing + "x", opening), "v");
    EXPECT_TRUE(Profile::writeString(path(), closing + "x", opening, "w"));
    EXPECT_EQ(bytesOf(path()), QByteArray("[\x81\x5dx]\n\x81\x5b=w\n"));
}

TEST_F(ProfileTest, LookupsInFileOrderNeverPickALaterDuplicate)
{
    // Reads and writes that go through a section in file order are found without the hash; the
    // line after the last one found may repeat a key, and must not be taken for it.
    putText(path(), "[a]\nk=1\nk=2\nj=3\n[A]\nk=4\nj=5\n");
    // After "k" is found the next line is "k=2", so asking for "k" again must go back to "k=1" and
    // not on to the next line. "A" with "K" also leads to the first section, hence "1" and not
    // "4".
    const struct
    {
        const char *section, *key, *expected;
    } reads[] = {{"a", "k", "1"}, {"a", "k", "1"}, {"a", "j", "3"}, {"A", "K", "1"}, {"a", "j", "3"}, {"a", "k", "1"}};
    {
        const ProfileReadScope scope;
        for (const auto &r : reads)
            EXPECT_EQ(Profile::readString(path(), r.section, r.key), r.expected) << r.section << "/" << r.key;
    }
    {
        // The same walk for writes: "k" is set to 8, 9 and 6 and "j" to 7, each time on the first
        // line of that name, so only the last values remain.
        ProfileBatch batch;
        Profile::writeInt(path(), "a", "k", 8);
        Profile::writeInt(path(), "a", "k", 9);
        Profile::writeInt(path(), "a", "j", 7);
        Profile::writeInt(path(), "a", "K", 6);
    }
    EXPECT_EQ(textOf(path()), "[a]\nk=6\nk=2\nj=7\n[A]\nk=4\nj=5\n");
}

TEST_F(ProfileTest, RewritingAValueAsItStandsPersistsNothing)
{
    const QString values[] = {"v", " padded ", "中文", "", "a=b"};
    for (const QString &value : values) {
        EXPECT_TRUE(Profile::writeString(path(), "a", "k", value));
        const quint64 before = Profile::persistCount();
        EXPECT_TRUE(Profile::writeString(path(), "a", "k", value));
        {
            ProfileBatch batch;
            Profile::writeString(path(), "a", "k", value);
        }
        EXPECT_EQ(Profile::persistCount(), before + 1) << value.toStdString(); // the batch persists once
        EXPECT_EQ(textOf(path()), "[a]\r\nk=" + value.trimmed() + "\r\n");
        EXPECT_EQ(Profile::readString(path(), "a", "k"), value.trimmed());
    }
}

TEST_F(ProfileTest, ReadsGiveWhatTheFileHolds)
{
    // A character GBK has no code for is stored as '?': the cache answers what a later run reads.
    EXPECT_TRUE(Profile::writeString(path(), "a", "k",
                                     QString::fromUtf8("a\xf0\x9f\x98\x80"
                                                       "b")));
    // The emoji is a surrogate pair in the QString but becomes a single "?". The first read comes
    // before the cache is dropped, the second after, and both must agree.
    EXPECT_EQ(Profile::readString(path(), "a", "k"), "a?b");
    Profile::forgetAll();
    EXPECT_EQ(Profile::readString(path(), "a", "k"), "a?b");
}

TEST_F(ProfileTest, NamesGbkCannotHoldAreFoundAsTheFileHoldsThem)
{
    // The file holds '?' for the emoji: now and after the cache is gone, both spellings find it.
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80");
    EXPECT_TRUE(Profile::writeString(path(), "s" + emoji, "k" + emoji, "v"));
    EXPECT_EQ(textOf(path()), "[s?]\r\nk?=v\r\n");
    // The first pass can use the cache left by the write; the second has only the file, where the
    // emoji is gone.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(Profile::readString(path(), "s" + emoji, "k" + emoji), "v") << pass;
        EXPECT_EQ(Profile::readString(path(), "s?", "k?"), "v") << pass;
        Profile::forgetAll();
    }
    // Both names turn into the stored form before the lookup, so this replaces the line instead of
    // adding a second section.
    EXPECT_TRUE(Profile::writeString(path(), "s" + emoji, "k?", "w"));
    EXPECT_EQ(textOf(path()), "[s?]\r\nk?=w\r\n");
}

TEST_F(ProfileTest, BatchReplaysChangesOfSeveralSectionsOntoAChangedFile)
{
    putText(path(), "[a]\nk=1\n[b]\nk=2\n[c]\nk=3\n");
    // The write comes from a thread outside the batch and is saved at once. The lambda may hold
    // the value by reference because the thread is joined before it returns.
    const auto writeElsewhere = [this](int value) {
        std::thread([&] { Profile::writeInt(path(), "d", "o", value); }).join();
    };
    {
        ProfileBatch batch;
        Profile::writeString(path(), "a", "x", "中文");
        Profile::writeInt(path(), "a", "y", 2);
        Profile::removeKey(path(), "b", "k");
        Profile::writeInt(path(), "b", "z", 3);
        // From here the file on disk has a section "[d]" that the batch had not seen when it made
        // its first changes.
        writeElsewhere(1);
        Profile::removeSection(path(), "c");
        Profile::writeString(path(), "c", "n", "new");
        // A second write to "x" replaces the value but not the place: "x" still comes before "y",
        // in the order first written.
        Profile::writeString(path(), "a", "x", "改");
        EXPECT_EQ(Profile::readString(path(), "a", "x"), "改");
    }
    // "[c]" was removed and made anew, so it follows the "[d]" added meanwhile. "[b]" lost "k" and
    // gained "z" but kept its place.
    EXPECT_EQ(textOf(path()), "[a]\nk=1\nx=改\ny=2\n[b]\nz=3\n[d]\no=1\n[c]\nn=new\n");
    // The next batch starts from an empty list of changes.
    {
        ProfileBatch batch;
        Profile::writeInt(path(), "a", "y", 3);
        writeElsewhere(2);
    }
    // Only "y" and "o" differ from the text above: one from this batch, the other from the thread
    // beside it.
    EXPECT_EQ(textOf(path()), "[a]\nk=1\nx=改\ny=3\n[b]\nz=3\n[d]\no=2\n[c]\nn=new\n");
}

} // namespace
