// Parsing of the statements of the keyword tables that act on objects, windows, files, media,
// printing and dialogs: good forms parse without an error (a statement whose operation is not
// built yet only raises when it runs); each bad form adds its own error code.
#include "script/interpreter/handler_list.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The lines between "on a" and "end a".
std::string Script(const char* body) {
    std::string script = "on a\n";
    // The body goes in unchanged, with its own leading blanks. It may hold more than a lone
    // command: one good form is a whole one-line "if ... then ... else ...", where the dialog
    // statement has to stop before "else" for the rest to parse.
    script += body;
    // The newline before "end a" closes the statement. A form that breaks off early, such as "
    // open", therefore meets a line end and not the end of the text, and without the newline "end
    // a" would be read as more words of the same statement.
    script += "\nend a\n";
    // The result owns its characters, so callers can build the script inside a larger expression:
    // the temporary lives until that whole expression, including the parse, is done.
    return script;
}

// The parameter is a bare pointer to a body, which is fine because the table holds string literals
// that last as long as the program. ScriptErrorsFixture comes first and brings in testing::Test,
// while WithParamInterface adds nothing but GetParam(). gtest makes a new fixture object for each
// parameter, so the shared error lists are emptied around each body and a form that fails cannot
// spoil the check of the next one.
class StatementFormParseTest : public ScriptErrorsFixture, public testing::WithParamInterface<const char*> {};

// Both the result of the parse and the error list are checked, because they are separate signals:
// a parse could report success and still leave a line behind, or fail without adding one. No
// handler is run, so names that nothing sets, such as tArray, tOpts or m, can stand in the bodies;
// the test says that a form is accepted, not that it does anything.
TEST_P(StatementFormParseTest, Parses) {
    // The list is local to the test, so the handlers parsed from one body are gone before the next
    // body is parsed and the handler name "a" can be used again each time.
    XoHandlerList list;
    // The native string is a temporary that lives until the end of this full expression, which
    // covers the call to parseString(). The first argument is null, so the script is parsed
    // without an object behind it. The error text is streamed only when the check fails; it then
    // shows the code, line and column that tell which word of the body was refused.
    EXPECT_TRUE(list.parseString(nullptr, MakeNativeString(Script(GetParam())).get())) << ParseErrors();
    // Comparing with the empty string, not just testing for emptiness, makes gtest print the
    // unexpected error lines themselves. The check is not fatal and neither is the one above, so a
    // failure shows both the result and the list.
    EXPECT_EQ(ParseErrors(), "");
}

// Entries stand near variants of themselves to pin which parts may be left out or swapped. "answer
// color" passes bare, with a "with" part and with "titled" and "as sheet"; a point passes quoted
// and bare, as in "move image 1 relative" with "5,5" or 5,5. Quoted keywords count as ordinary
// values: "launch" takes the literal "url" as well as the word url followed by an address. gtest
// numbers the tests by place in the table, so an entry put in the middle shifts the numbers of
// those after it, and a filter on a number then picks another form.
INSTANTIATE_TEST_SUITE_P(
    GoodForms, StatementFormParseTest,
    testing::Values(
        "  answer \"hello\" with \"OK\" or \"Cancel\" titled \"T\" as sheet",
        "  answer file \"Pick\" with \"/tmp\" with type \"Text|txt\" or type \"All|*\"",
        "  answer folder \"where\"", "  answer color with \"red\"", "  answer color",
        "  answer color titled \"t\" as sheet", "  answer page setup", "  answer effect",
        "  ask \"name?\" with \"bob\" titled \"x\"", "  ask password clear \"pw\"",
        "  ask file \"save\" with filter \"*.txt\"", "  if true then answer \"x\" else put 2", "  print card",
        "  print card 3 into 0,0,200,200", "  print this card", "  print stack \"x\"",
        "  print marked cards of stack \"x\" from 0,0 to 100,100", "  print all cards", "  print 5 cards",
        "  print break", "  print anchor \"a\" at 10,10",
        "  print link to url \"http://x\" with rect 0,0,10,10",
        "  print link to anchor \"a\" with rect \"0,0,1,1\"",
        "  print bookmark \"t\" with level 2 initially closed",
        "  print unicode bookmark \"t\" at 1,1 initially \"open\"", "  print button 1", "  assert x > 1",
        "  assert true x = 2", "  assert failure x + \"a\"", "  assert false", "  choose browse tool",
        "  choose the pointer tool", "  choose \"pencil\" tool", "  edit the script of button 1",
        "  edit script of card 2 at \"10\"", "  find \"hello\"", "  find whole \"x\" in field 2",
        "  find chars \"y\"", "  mark card 3", "  mark all cards",
        "  mark cards where the hilite of button 1", "  mark cards by finding whole \"x\" in field 1",
        "  unmark all cards", "  unmark cards by finding \"y\"", "  reset cursors", "  reset the paint",
        "  reset printing", "  reset templatebutton", "  resolve image id 1002 relative to button 1",
        "  resolve image \"logo\" relative to card 1", "  send \"foo\" to button 1 in 2 seconds",
        "  send \"foo 1,2\"", "  send script \"put 1\" to card 1", "  call \"bar\" of button 1",
        "  send \"x\" to program \"p\" with \"aevtodoc\" without reply",
        "  dispatch function \"f\" to button 2 with 1, 2", "  dispatch \"g\"", "  log \"a\", \"b\"", "  log",
        "  cancel printing", "  cancel 12", "  beep 3", "  beep", "  breakpoint",
        "  type \"abc\" with shiftKey, commandKey", "  click at \"10,10\" with optionKey",
        "  click with button 2 at 1,1", "  drag from \"1,1\" to \"5,5\"",
        "  move button 1 from \"1,1\" to \"10,10\" in 2 seconds without waiting",
        "  move image 1 relative \"5,5\"", "  move button 1 to 100,100 in 30 ticks",
        "  move button 1 from 1,1 to 10,10,20,20 without messages", "  move image 1 relative 5,5",
        "  reply \"x\" with keyword \"y\"", "  reply error \"e\"",
        "  request appleevent data with keyword \"x\"", "  request \"x\" from program \"y\"",
        "  create button", "  create invisible field \"x\" in group 1",
        "  create stack \"s\" with background 1", "  create widget \"w\" as \"com.x.y\" in card 1",
        "  create script only stack \"lib\"", "  create card \"c\" in stack \"s\"",
        "  create folder \"/tmp/x\"", "  create alias \"a\" to file \"b\"", "  new button \"b\"",
        "  clone button 1 as \"copy\"", "  clone invisible card 2", "  copy",
        "  copy button 1 and field 2 to card 2", "  cut char 1 to 3 of field 1", "  paste", "  undo",
        "  redo", "  define foo of button 1", "  undefine bar button 2", "  delete button 1",
        "  delete char 1 of field 1", "  group", "  group button 1 and field 2", "  ungroup group 1",
        "  ungroup", "  place group 1 onto card 2", "  remove the script of button 1 from front",
        "  remove all scripts from back", "  remove group 1 from card 2",
        "  insert the script of button 1 into back", "  relayer button 1 before layer 3",
        "  relayer button 1 to front of owner", "  relayer button 1 after button 2", "  select empty",
        "  select text of field 1", "  select before text of field 1", "  select line 2 of field 1",
        "  select button 1 and button 2", "  disable button 1 and button 2",
        "  enable menuItem 2 of button 1", "  hilite line 3 of button 1", "  unhilite button 1",
        "  dehilite button 2", "  grab button 1", "  focus on nothing", "  focus on field 1",
        "  compact stack \"x\"", "  revert", "  revert stack \"x\"",
        "  save stack \"x\" as \"/tmp/a\" with newest format", "  save stack \"x\" with format \"5.5\"",
        "  go next card", "  go to card 3 of stack \"x\"", "  go stack \"x\"", "  go \"mystack\"",
        "  go invisible card id 1002 of background 2 of stack \"s\" in a new window", "  go back 2",
        "  go forth", "  go back in widget 1", "  go home", "  go help", "  go start", "  go finish card",
        "  go recent card", "  go next marked card", "  go card \"intro\" in window \"main\"",
        "  go stack \"x\" as modal", "  go stack \"x\" as 5", "  go to card 1 in this stack", "  go next",
        "  go url \"http://x\"", "  push recent card", "  push card", "  push card 3", "  pop card",
        "  pop card into x", "  modal stack \"dlg\"", "  palette \"tools\" at \"10,10\"",
        "  sheet stack \"s\" in stack \"main\"", "  drawer stack \"d\" at \"left\" aligned to \"top\"",
        "  popup button 1 at 10,10", "  popup widget \"com.x\" at \"1,1\" with properties tArray",
        "  pulldown stack \"menu\"", "  option stack \"o\"", "  toplevel stack \"t\"",
        "  modeless stack \"m\"", "  hide button 1", "  hide button 1 with visual effect dissolve slowly",
        "  hide groups", "  hide menubar", "  hide message box", "  hide taskbar", "  hide card picture",
        "  hide background window", "  hide picture of card 1", "  hide window \"x\"",
        "  show button 1 at 10,10", "  show field 2 with visual wipe left fast", "  show all cards",
        "  show marked cards", "  show groups", "  show menubar", "  show taskbar", "  show 3 cards",
        "  visual effect dissolve very fast to black with sound \"beep\" and speed 3",
        "  visual \"wipe\" left", "  visual effect iris open slowly to white", "  lock screen",
        "  lock the messages", "  lock dialogs", "  lock error dialogs",
        "  lock screen for visual effect in rect \"1,1,10,10\"", "  lock cursor", "  lock recent",
        "  lock moves", "  lock menus", "  lock colormap", "  lock clipboard",
        "  unlock screen with visual effect push left", "  unlock screen", "  unlock messages",
        "  unlock clipboard", "  open file \"a.txt\"", "  open file \"a.txt\" for \"UTF-8\" text read",
        "  open file \"a\" for binary write", "  open driver \"COM1\" for append",
        "  open elevated process \"x\" for neither",
        "  open secure socket to \"host:80\" with message \"m\" with verification for host \"h\"",
        "  open datagram socket from \"1.2.3.4\" to \"x:1\" without verification", "  open socket \"x:1\"",
        "  open printing with dialog as sheet", "  open printing to pdf \"/tmp/x.pdf\" with options tOpts",
        "  open printing", "  open stack \"x\"", "  open card 2 of stack \"y\"", "  close file \"a\"",
        "  close process \"p\"", "  close socket \"s\"", "  close printing", "  close stack \"x\"",
        "  close card window", "  read from file \"a\" for 10 lines", "  read from file \"a\" at -10 for 5",
        "  read from file \"a\" at eof until empty", "  read from stdin until return in 5 seconds",
        "  read from socket \"s\" for 3 with message \"got\"", "  read from process \"p\" until \"x\"",
        "  read from file \"a\" with message m", "  write \"x\" to file \"a\" at eof",
        "  write \"x\" to stdout", "  write \"x\" to socket \"s\" with message \"done\"",
        "  write \"x\" to file \"a\" as int4", "  seek to eof in file \"a\"", "  seek to end of file \"a\"",
        "  seek relative -5 in file \"a\"", "  kill process \"x\"", "  kill 9 process \"x\"",
        "  kill \"TERM\" process \"x\"", "  launch url \"http://a b\"", "  launch url \"x\" in widget 1",
        "  launch document \"/tmp/x\"", "  launch \"app\"", "  launch \"doc\" with \"app\"",
        "  launch \"url\"", "  launch \"document\" with \"url\"",
        "  accept connections on port 80 with message \"m\"",
        "  accept secure connections on port 443 with message \"m\" without verification",
        "  accept datagram connections on port 53 with message \"m\"",
        "  secure socket \"s\" with verification for host \"h\"",
        "  secure socket \"s\" without verification", "  post \"data\" to url \"http://x\"",
        "  load url \"http://x\" with message \"m\"",
        "  load extension from file \"x\" with resource path \"y\"", "  load extension from data tData",
        "  unload url \"http://x\"", "  unload extension \"x\"", "  play \"beep.wav\"",
        "  play audioclip \"x\" looping", "  play stop", "  play videoclip \"v\" at \"10,10\" options \"x\"",
        "  play video \"movie.mov\"", "  play step forward", "  play pause videoclip \"v\"",
        "  play player \"p\" of stack \"s\"", "  play \"x\" tempo 120 \"c d e\"", "  prepare videoclip \"v\"",
        "  prepare image \"a.png\"", "  prepare image file \"a.png\"", "  prepare image 1",
        "  record sound file \"/tmp/a.wav\"", "  record pause", "  record resume",
        "  start using stack \"lib\"", "  start using \"lib\"",
        "  start using font file \"/tmp/f.ttf\" globally", "  library stack \"lib\"",
        "  start editing group 1", "  start player 1", "  start session", "  stop editing",
        "  stop editing group 1", "  stop using stack \"lib\"", "  release using stack \"lib\"",
        "  stop playing", "  stop recording", "  stop moving button 1",
        "  stop using font file \"/tmp/f.ttf\"",
        "  export snapshot from rect \"0,0,10,10\" to file \"f.png\" as png",
        "  export snapshot from window \"w\" of display \"d\" to file \"x\"",
        "  export snapshot from button 1 with effects at size \"10,10\" with metadata m to file \"f\" as "
        "jpeg",
        "  export image 1 to file \"f\" as raw",
        "  export image 1 to file \"f\" as gif with 300 color optimized palette",
        "  export image 1 to file \"f\" as png with standard palette", "  export image 1 to x as bmp",
        "  export widget 1 to array a",
        "  export image 1 to file \"f\" with mask \"m\" as gif with palette \"red\"",
        "  import gif from file \"f\" in group 1", "  import snapshot from rect \"0,0,5,5\"",
        "  import snapshot from window \"w\"",
        "  import snapshot from button 1 without effects at size \"5,5\"",
        "  import widget from array a in card 1", "  import audioclip from file \"a.wav\"",
        "  import png from file \"f\" with mask \"m\"", "  crop image 1 to \"0,0,5,5\"", "  crop \"0,0,5,5\"",
        "  flip image 1 horizontal", "  flip vertical", "  rotate image 1 by -90", "  rotate by 90"));

// The struct is an aggregate, so an entry can be written as a braced pair: the body first, then
// the code. It has no printer of its own, so gtest shows such a parameter as raw bytes; that is
// why the test writes the body into its failure message.
struct BadStatement {
    // This is the part between the handler's first and last line, as Script() takes it. Each body
    // is meant to hold one fault, since a second one could add the expected code for another
    // reason.
    const char* body;
    // The code is text and not a number because it is compared with the text before the first
    // comma of an error line. It has to be written just as the list prints it, without blanks or
    // leading zeros: "4" for "accept connections", not "004".
    const char* code; // the code of one line of the parse error list
};

// This is a class apart from the one for good forms because the parameter type differs: here a
// test needs the body and the code together. The clearing done by the fixture matters more here,
// since a line left by an earlier bad form could make a later test pass with a code its own body
// never added.
class StatementFormErrorTest : public ScriptErrorsFixture,
                               public testing::WithParamInterface<BadStatement> {};

// The test asks for two things, that the parse fails and that the wanted code is among the errors.
// The code need not be the first or the only one: a parser may add further lines while it backs
// out of the statement, and those may change without breaking this test. Where the order or the
// full list matters, this test does not notice a change.
TEST_P(StatementFormErrorTest, AddsItsCode) {
    // A new list for each body keeps the outcome of one failed parse away from the next.
    XoHandlerList list;
    // This check does not end the test when it fails. If a bad form were accepted, the next check
    // would still run and print the body with the error list, which is what a maintainer needs to
    // see which entry it was.
    EXPECT_FALSE(list.parseString(nullptr, MakeNativeString(Script(GetParam().body)).get()));
    // The lookup compares whole codes, because the helper puts commas around both the joined codes
    // and the wanted one. With the codes "160,263" it searches ",160,263," for ",160,"; a wanted
    // "26" gives ",26,", which is not found there although "263" begins with it. The message holds
    // the body and the full error text, so a wrong code can be read off straight from the output.
    EXPECT_TRUE(ErrorListHasCode(Xoparseerrors, GetParam().code)) << GetParam().body << "\n" << ParseErrors();
}

// Many entries are a good form cut short or with one word changed, so the two tables are best
// changed together. "pop card into x" parses and "pop card to x" gives 280; "relayer button 1 to
// front of owner" parses and without "of owner" it gives 521. For a file, "for" with nothing after
// it and an encoding with "text" but no mode both give 263, while an encoding before "binary"
// gives 547. A code can serve several bodies: "go" and "go to" share 160, so a passing entry shows
// the kind of error and not the exact spot where the parser stopped.
INSTANTIATE_TEST_SUITE_P(
    BadForms, StatementFormErrorTest,
    testing::Values(
        BadStatement{"  open", "264"}, BadStatement{"  open file \"a\" for", "263"},
        BadStatement{"  open file \"a\" for \"utf8\" binary read", "547"},
        BadStatement{"  open file \"a\" for \"utf8\" text", "263"}, BadStatement{"  close", "52"},
        BadStatement{"  read", "311"}, BadStatement{"  read from", "313"},
        BadStatement{"  read from bogus \"x\"", "309"},
        BadStatement{"  read from file \"x\" sideways", "312"}, BadStatement{"  write \"x\"", "457"},
        BadStatement{"  write \"x\" to", "458"}, BadStatement{"  seek", "362"},
        BadStatement{"  seek to 1 in x", "359"}, BadStatement{"  seek to end of x", "359"},
        BadStatement{"  kill", "211"}, BadStatement{"  launch", "212"},
        BadStatement{"  accept connections", "4"}, BadStatement{"  secure", "539"},
        BadStatement{"  secure socket \"s\" with", "541"}, BadStatement{"  post \"x\"", "283"},
        BadStatement{"  load extension", "561"}, BadStatement{"  unload", "433"},
        BadStatement{"  relayer button 1 to front", "521"},
        BadStatement{"  save stack \"x\" with format", "569"}, BadStatement{"  select", "364"},
        BadStatement{"  disable", "79"}, BadStatement{"  insert script of button 1", "199"},
        BadStatement{"  remove script of button 1 from", "317"}, BadStatement{"  focus", "136"},
        BadStatement{"  grab", "162"}, BadStatement{"  compact", "53"},
        BadStatement{"  place group 1", "273"}, BadStatement{"  place", "272"}, BadStatement{"  go", "160"},
        BadStatement{"  go to", "160"}, BadStatement{"  go card 1 as nonsense", "161"},
        BadStatement{"  pop", "281"}, BadStatement{"  pop card to x", "280"}, BadStatement{"  push", "299"},
        BadStatement{"  modal", "407"}, BadStatement{"  hide", "179"}, BadStatement{"  show all", "381"},
        BadStatement{"  lock", "222"}, BadStatement{"  lock nothing", "223"},
        BadStatement{"  lock screen for effect", "223"},
        BadStatement{"  lock screen for visual effect in 1,2", "518"}, BadStatement{"  unlock", "435"},
        BadStatement{"  visual", "448"}, BadStatement{"  visual effect wipe left right", "444"},
        BadStatement{"  visual effect wipe bogus", "448"}, BadStatement{"  answer page", "11"},
        BadStatement{"  answer \"x\" titled", "13"}, BadStatement{"  answer \"x\" as", "12"},
        BadStatement{"  answer file", "12"}, BadStatement{"  ask", "19"},
        BadStatement{"  ask file \"x\" with", "20"}, BadStatement{"  send", "369"},
        BadStatement{"  send \"x\" to", "371"},
        BadStatement{"  send script \"put 1\" to button 1 in 5", "582"},
        BadStatement{"  send \"x\" to program \"p\" with", "370"}, BadStatement{"  dispatch", "478"},
        BadStatement{"  dispatch \"x\" with", "479"}, BadStatement{"  cancel", "30"},
        BadStatement{"  type", "429"}, BadStatement{"  click", "47"}, BadStatement{"  click at", "46"},
        BadStatement{"  click with button", "45"}, BadStatement{"  drag from \"1,1\"", "90"},
        BadStatement{"  drag to", "89"}, BadStatement{"  move", "247"},
        BadStatement{"  move button 1", "251"}, BadStatement{"  move button 1 to", "248"},
        BadStatement{"  move button 1 to \"1,1\" without nothing", "250"}, BadStatement{"  reply", "343"},
        BadStatement{"  request", "345"}, BadStatement{"  request appleevent", "347"},
        BadStatement{"  request appleevent bogus", "348"}, BadStatement{"  create", "71"},
        BadStatement{"  create nonsense", "70"}, BadStatement{"  create line", "67"},
        BadStatement{"  create folder", "69"}, BadStatement{"  create alias \"a\" \"b\"", "68"},
        BadStatement{"  create alias \"a\" to", "66"}, BadStatement{"  create widget \"w\"", "67"},
        BadStatement{"  create button in", "65"},
        BadStatement{"  create script only stack \"x\" in stack 1", "67"}, BadStatement{"  clone", "48"},
        BadStatement{"  clone button 1 as", "49"}, BadStatement{"  copy to", "63"},
        BadStatement{"  define the of button 1", "76"}, BadStatement{"  define foo of", "75"},
        BadStatement{"  export", "108"}, BadStatement{"  export image 1", "107"},
        BadStatement{"  export image 1 to file \"f\" as nonsense", "106"},
        BadStatement{"  export image 1 to file \"f\" as gif with", "482"}, BadStatement{"  import", "197"},
        BadStatement{"  import bogus", "193"}, BadStatement{"  import gif", "195"},
        BadStatement{"  import gif from", "194"}, BadStatement{"  flip image 1", "134"},
        BadStatement{"  crop", "73"}, BadStatement{"  rotate", "353"}, BadStatement{"  print", "285"},
        BadStatement{"  print all", "285"}, BadStatement{"  print anchor \"a\"", "487"},
        BadStatement{"  print link \"x\"", "489"}, BadStatement{"  print unicode \"x\"", "503"},
        BadStatement{"  print card from 1,1", "288"}, BadStatement{"  print bookmark \"x\" with 2", "500"},
        BadStatement{"  play", "274"}, BadStatement{"  start", "390"},
        BadStatement{"  start nonsense", "389"}, BadStatement{"  stop", "403"},
        BadStatement{"  stop drag", "401"}, BadStatement{"  record", "314"}, BadStatement{"  assert", "538"},
        BadStatement{"  choose", "33"}, BadStatement{"  edit", "94"}, BadStatement{"  edit script", "93"},
        BadStatement{"  edit script of", "95"}, BadStatement{"  find", "132"}, BadStatement{"  mark", "232"},
        BadStatement{"  mark cards", "231"}, BadStatement{"  mark cards by", "234"},
        BadStatement{"  mark cards bogus", "233"}, BadStatement{"  mark all", "235"},
        BadStatement{"  reset", "33"}, BadStatement{"  reset bogus", "349"}, BadStatement{"  resolve", "534"},
        BadStatement{"  resolve image \"x\"", "535"}));

} // namespace
