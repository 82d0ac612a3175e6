/*
 * Keeps the program's built-in Danish captions and tips, and its help in English and Danish, in
 * one constant table and hands them out by window and row name. DesignTextsOf alone reads the
 * table: it turns one window's entries into QStrings, and the other functions work on that list.
 * AddDesignTexts writes the texts into property rows that were collected before, ShippedHelpText
 * picks a single help text, and ApplyShippedTexts collects, completes and applies the rows of a
 * live form. The table never changes and nothing is cached, so the functions can be called in any
 * order; of them, only ShippedHelpText itself looks at LanguageName.
 */
#include "formprops/designtexts.h"

#include "formprops/formproperties.h"
#include "formprops/propertyrows.h"
#include "startup/globals.h"
#include "toolkit/form.h"

namespace {

// One row's texts as bare pointers to string literals, so no QString is built until a window is
// looked up. Table entries fill the fields by position, and as all five have the same type,
// swapped texts still compile. So does a comma lost between the two helps: the neighbouring
// literals join into one long English help, and helpDanish becomes a null pointer, which utf8
// turns into an empty string.
struct Text
{
    // Compared whole and case-sensitively with the row names, so a member of a control array needs
    // its index in the same spelling, as in "YearList(0)" and "YearList(1)". The index need not
    // start at 0: the options of IOQuery run from "Options(1)" to "Options(3)". Use a name once
    // per window: of two equal names, ShippedHelpText would take the first, while in
    // AddDesignTexts the later one would overwrite the earlier.
    const char* row;
    // For a grid this one string holds all column headings with bars between them, as in
    // "Til|Besked|". Nothing here splits or trims it, so bars and trailing blanks, such as those
    // of UserGrid, reach the property row as they are written.
    const char* capDanish;
    // Filled where a row has a Danish tip of its own, such as "Udskriv timeseddel" on
    // PrintCommand. An empty tip clears nothing: AddDesignTexts skips it, and the row keeps the
    // value it was collected with.
    const char* tipDanish;
    // The help that ShippedHelpText falls back on: it is returned for every language other than
    // Danish, and for Danish too when helpDanish is empty. A new row that should have help
    // therefore needs at least this text. Paragraphs within a text are parted by \r\n\r\n, as in
    // the "Me" row of KlokkWin.
    const char* helpEnglish;
    // Leaving it empty costs only the translation: ShippedHelpText then answers in English, and
    // AddDesignTexts leaves the HelpDanish column alone.
    const char* helpDanish;
};

// Rows are grouped by window because the same row name recurs with other texts: Label1 is "Fra:"
// in RepGen but "Sekunder mellem opdatering af beskeder" in AdminForm, and OKButton is "&Luk" in
// Chart but "&OK" in Message. A row name alone therefore does not identify a text.
struct WindowTexts
{
    // Must equal what form.name() returns, or ApplyShippedTexts finds no texts for the form. The
    // comparison reads it as Latin-1, not UTF-8, so keep the name to ASCII.
    const char* window;
    // An initializer_list only points at its elements and does not own them. These lists belong to
    // a table with static storage, so their elements live as long as the program. A WindowTexts
    // built as a local variable and returned from a function would point at elements that are
    // gone.
    std::initializer_list<Text> rows;
};

// The texts are UTF-8. A caption keeps the designed one's "&" before the access key.
const WindowTexts Shipped[] = {
    {"KlokkWin",
     {
         {"Me", "Klokk", "",
          "KlokkTime records the time you spend on jobs. Pick a job in one of the lists to klokk in on it; "
          "the big button klokks out, and in again. The grid shows the last week's records, the grid on the "
          "right your colleagues.\r\n\r\nF1 shows the help of the field you are in, Shift+F1 this text.",
          "KlokkTime registrerer den tid, du bruger på dine opgaver. Vælg en opgave i en af listerne for at "
          "klokke ind på den; den store knap klokker ud og ind igen. Tabellen viser den sidste uges "
          "registreringer, tabellen til højre dine kolleger.\r\n\r\nF1 viser hjælpen til det felt, du står "
          "i, "
          "Shift+F1 denne tekst."},
         {"TextUtil", "", "",
          "Search box. Type part of a job's number or name: the company job list below shows the jobs that "
          "match, and a click on one klokks you in on it. A job that is not there can be typed as "
          "\"777 : Test\" and added to the company list with Enter, when your settings allow it.",
          "Søgefelt. Skriv en del af en opgaves nummer eller navn: firmaets opgaveliste herunder viser de "
          "opgaver, der passer, og et klik på en af dem klokker dig ind på den. En opgave, der ikke findes, "
          "kan skrives som \"777 : Test\" og føjes til firmaets liste med Enter, når dine indstillinger "
          "tillader det."},
         {"JobCombo", "", "",
          "The company job list, filtered by the search box above it. Click a job to klokk in on it.",
          "Firmaets opgaveliste, filtreret af søgefeltet over den. Klik på en opgave for at klokke ind på "
          "den."},
         {"PersonalCombo", "", "",
          "Your personal job list. Pick a job to klokk in on it. To add a job, type it as \"777 : Test\" "
          "and leave the box: it joins the list and you are klokked in on it.",
          "Din personlige opgaveliste. Vælg en opgave for at klokke ind på den. Vil du tilføje en opgave, "
          "så skriv den som \"777 : Test\" og forlad feltet: den kommer på listen, og du bliver klokket ind "
          "på den."},
         {"MRUCombo", "", "", "The twelve jobs you used last, the newest first. Pick one to klokk in on it.",
          "De tolv opgaver, du har brugt senest, den nyeste først. Vælg en for at klokke ind på den."},
         {"InOutButton", "", "",
          "Klokks you out of the job you are on; when you are klokked out, klokks you in again on the job "
          "shown in the list of recent jobs. The window is green while you are klokked in, red while you are "
          "out.",
          "Klokker dig ud af den opgave, du er på; når du er klokket ud, klokker den dig ind igen på "
          "opgaven i listen over de seneste opgaver. Vinduet er grønt, mens du er klokket ind, og rødt, "
          "mens du er ude."},
         {"SummaryButton", "&Oversigt", "",
          "Opens the summary: the hours per job, or per job and day, for a period you choose, to print as "
          "a timesheet or to copy into a spreadsheet.",
          "Åbner oversigten: timerne pr. opgave, eller pr. opgave og dag, for en periode du vælger, til at "
          "udskrive som timeseddel eller kopiere til et regneark."},
         {"NotesButton", "&Noter", "", "Opens the notes of the current job: dated notes in free text.",
          "Åbner noterne til den aktuelle opgave: daterede noter i fri tekst."},
         {"AdmButton", "&Admin", "",
          "Opens the settings: where the company job list lies, your rights, tool tips, and the seconds "
          "between message updates.",
          "Åbner indstillingerne: hvor firmaets opgaveliste ligger, dine rettigheder, værktøjstip og "
          "sekunderne mellem opdateringer af beskeder."},
         {"KlokkGrid", "Opgave|Klokket ind|Klokket ud|Beskrivelse|", "",
          "Your klokk records of the last week. Edit a time or a description in place. To delete a record, "
          "select its row by the small box at its left and press Delete.",
          "Dine registreringer fra den sidste uge. Ret et tidspunkt eller en beskrivelse direkte i "
          "tabellen. Vil du slette en registrering, så vælg rækken med den lille boks til venstre og tryk "
          "Delete."},
         {"UserGrid", "Bruger|Status og beskeder                                        ", "",
          "Your colleagues on the shared company list: white while they are klokked in, cyan while out, red "
          "while off, with their status texts. Click a user to write a message to him or her, your own "
          "status cell to set your status text. A message on show is yellow: click it when you have read "
          "it.",
          "Dine kolleger på firmaets fælles liste: hvide, mens de er klokket ind, turkise, mens de er ude, "
          "og "
          "røde, når de er gået, med deres statustekster. Klik på en bruger for at skrive en besked til "
          "vedkommende, på din egen statuscelle for at sætte din statustekst. En besked, der vises, er gul: "
          "klik på den, når du har læst den."},
     }},
    {"IOQuery",
     {
         {"Me", "Du er klokket IND!", "",
          "Your newest record is still open. Choose whether you remain klokked in, klokk out now, or klokk "
          "out at the time you type, and press OK.",
          "Din nyeste registrering er stadig åben. Vælg, om du forbliver klokket ind, klokker ud nu eller "
          "klokker ud på det tidspunkt, du skriver, og tryk OK."},
         {"Options(1)", "Forbliv klokket ind", "", "Keeps the record open: you stay klokked in on the job.",
          "Registreringen forbliver åben: du er stadig klokket ind på opgaven."},
         {"Options(2)", "Klokk ud kl.:", "", "Closes the record at the time typed in the box beside it.",
          "Lukker registreringen på det tidspunkt, der står i feltet ved siden af."},
         {"Options(3)", "Klokk ud nu", "", "Closes the record now.", "Lukker registreringen nu."},
         {"Texts(0)", "", "",
          "The time to klokk out at, in your regional date and time form. Typing here chooses \"Klokk out "
          "at\".",
          "Tidspunktet, du klokker ud på, i din egnsbestemte form for dato og tid. Skriver du her, vælges "
          "\"Klokk ud kl.\"."},
         {"Commands(0)", "OK", "", "Carries out the choice and closes the question.",
          "Udfører valget og lukker spørgsmålet."},
         {"ActivityLabel", "", "",
          "Where the proposed klokk-out time comes from: your last input while klokked in, when the program "
          "was left running or the machine switched off long after it.",
          "Hvor det foreslåede tidspunkt for at klokke ud kommer fra: dit sidste input, mens du var klokket "
          "ind, når programmet blev ladt køre eller maskinen slukket længe efter."},
     }},
    {"AwayQuery",
     {
         {"Me", "Du var væk", "",
          "You were away from the keyboard for longer than the minutes set in the settings, while klokked "
          "in. "
          "Keep the time if you were working; drop it to klokk out at the moment you left and in again now "
          "on the same job; or klokk out at the moment you left.",
          "Du var væk fra tastaturet i længere tid end de minutter, der er sat i indstillingerne, mens du "
          "var "
          "klokket ind. Behold tiden, hvis du arbejdede; fjern den for at klokke ud på det tidspunkt, du "
          "gik, "
          "og ind igen nu på samme opgave; eller klokk ud på det tidspunkt, du gik."},
         {"AwayLabel", "", "", "When you left and how long you were away.",
          "Hvornår du gik, og hvor længe du var væk."},
         {"KeepButton", "&Behold tiden: jeg arbejdede", "",
          "The time away counts: the record stays open and you stay klokked in.",
          "Tiden væk tæller med: registreringen forbliver åben, og du er stadig klokket ind."},
         {"DropButton", "&Fjern tiden væk og fortsæt", "",
          "Klokks you out at the moment you left and in again now on the same job: the time away does not "
          "count, and you go on working.",
          "Klokker dig ud på det tidspunkt, du gik, og ind igen nu på samme opgave: tiden væk tæller ikke "
          "med, og du arbejder videre."},
         {"OutButton", "Klokk &ud da jeg gik", "",
          "Klokks you out at the moment you left; you stay klokked out.",
          "Klokker dig ud på det tidspunkt, du gik; du forbliver klokket ud."},
         {"JobLabel", "", "", "The job you are klokked in on.", "Den opgave, du er klokket ind på."},
     }},
    {"RepGen",
     {
         {"Me", "Klokk Oversigt", "",
          "The summary of your hours. Choose the first year, month and day on the left and the last on the "
          "right, then Hours Total (the hours per job) or Daily Hours (per job and day). Copy puts the table "
          "on the clipboard, Print sends the timesheet to the printer.",
          "Oversigten over dine timer. Vælg første år, måned og dag til venstre og sidste til højre, og "
          "derefter Timer i alt (timerne pr. opgave) eller Timer pr. dag (pr. opgave og dag). Kopiér lægger "
          "tabellen i udklipsholderen, Udskriv sender timesedlen til printeren."},
         {"Label1", "Fra:", "", "", ""},
         {"Label2", "Til:", "", "", ""},
         {"YearList(0)", "", "", "The year the period begins in.", "Året, perioden begynder i."},
         {"MonthList(0)", "", "", "The month the period begins in.", "Måneden, perioden begynder i."},
         {"DCombo(0)", "", "", "The day the period begins on: a day of the month, or First or Last.",
          "Dagen, perioden begynder på: en dag i måneden, eller First (første) eller Last (sidste)."},
         {"YearList(1)", "", "", "The year the period ends in.", "Året, perioden slutter i."},
         {"MonthList(1)", "", "", "The month the period ends in.", "Måneden, perioden slutter i."},
         {"DCombo(1)", "", "", "The day the period ends on: a day of the month, or First or Last.",
          "Dagen, perioden slutter på: en dag i måneden, eller First (første) eller Last (sidste)."},
         {"Text1", "", "", "The first moment of the chosen period.",
          "Det første øjeblik i den valgte periode."},
         {"Text2", "", "", "The last moment of the chosen period.",
          "Det sidste øjeblik i den valgte periode."},
         {"UpdateButton", "&Timer i alt", "",
          "Shows the hours per job over the period, rounded to half hours.",
          "Viser timerne pr. opgave i perioden, afrundet til halve timer."},
         {"DailyButton", "&Dagstimer", "", "Shows the hours per job and day over the period.",
          "Viser timerne pr. opgave og dag i perioden."},
         {"ClipCommand", "&Kopi", "Kopiér tabellen til udklipsholderen",
          "Copies the table as tab-separated text, ready to paste into a spreadsheet.",
          "Kopierer tabellen som tekst adskilt af tabulatorer, klar til at sætte ind i et regneark."},
         {"PrintCommand", "&Print", "Udskriv timeseddel",
          "Prints the table as a timesheet on the default printer; without a printer it can be saved as a "
          "PDF file.",
          "Udskriver tabellen som timeseddel på standardprinteren; uden printer kan den gemmes som PDF-fil."},
         {"SummaryGrid", "Dag|Opgave|Timer|Afrundet|Beskrivelse|", "",
          "The hours of the period: per job, or per job and day.",
          "Periodens timer: pr. opgave, eller pr. opgave og dag."},
         {"ChartButton", "&Graf", "Vis oversigten som graf",
          "Shows the summary as a chart: Daily Hours one bar per day, stacked by job, Hours Total one bar "
          "per "
          "job, the longest first.",
          "Viser oversigten som graf: Dagstimer en søjle pr. dag, delt op efter opgave, Timer i alt en søjle "
          "pr. opgave, den længste først."},
         {"SaveCommand", "Ge&m...", "Gem tabellen som CSV, JSON eller iCalendar",
          "Saves the table as a file for other programs: CSV or JSON with one line per row, or iCalendar "
          "with the period's records, one event each.",
          "Gemmer tabellen som en fil til andre programmer: CSV eller JSON med én linje pr. række, eller "
          "iCalendar med periodens poster, én begivenhed hver."},
     }},
    {"Chart",
     {
         {"Me", "Klokk Graf", "",
          "The summary as a chart. Rest the pointer on a bar to see its job, day and hours. Save as writes "
          "the "
          "chart as a PNG image or a PDF file; Print prints the timesheet with the chart on its first page.",
          "Oversigten som graf. Hold markøren over en søjle for at se dens opgave, dag og timer. Gem som "
          "skriver grafen som PNG-billede eller PDF-fil; Udskriv udskriver timesedlen med grafen på første "
          "side."},
         {"SaveButton", "&Gem som...", "Gem grafen som PNG-billede eller PDF-fil",
          "Saves the chart as a PNG image or a PDF file: the file's ending decides which.",
          "Gemmer grafen som PNG-billede eller PDF-fil: filens endelse afgør hvilken."},
         {"PrintButton", "&Udskriv", "Udskriv timesedlen med grafen på første side",
          "Prints the timesheet on the default printer with the chart on its first page; without a printer "
          "it can be saved as a PDF file.",
          "Udskriver timesedlen på standardprinteren med grafen på første side; uden printer kan den gemmes "
          "som PDF-fil."},
         {"OKButton", "&Luk", "", "Closes the chart.", "Lukker grafen."},
         {"HoverLabel", "", "", "The job, day and hours of the bar under the pointer.",
          "Opgave, dag og timer for søjlen under markøren."},
         {"ChartFrame", "", "",
          "The chart: in Daily Hours a bar per day, its parts the jobs, with the day's total under its date; "
          "in Hours Total a bar per job.",
          "Grafen: i Dagstimer en søjle pr. dag, delt op efter opgaverne, med dagens timer i alt under "
          "datoen; i Timer i alt en søjle pr. opgave."},
     }},
    {"Notes",
     {
         {"Me", "Noter", "",
          "Dated notes for the current job. Write in the box at the top and press Save; the grid shows the "
          "job's notes and can be edited in place.",
          "Daterede noter til den aktuelle opgave. Skriv i feltet øverst og tryk Gem; tabellen viser "
          "opgavens noter og kan rettes direkte."},
         {"OKButton", "&Luk", "", "Closes the notes.", "Lukker noterne."},
         {"SaveButton", "&Gem", "Gem tekstfeltet i tabellen",
          "Stores the text of the note box as a new note of the job, with today's date.",
          "Gemmer teksten i notefeltet som en ny note til opgaven, med dagens dato."},
         {"NoteText", "", "", "The note you are writing.", "Den note, du skriver."},
         {"JobText", "", "", "The job the notes belong to.", "Den opgave, noterne hører til."},
         {"NotesGrid", "Opgave|Note|", "",
          "The notes of the job. Edit a note in place, or select a row and "
          "press Delete to remove it.",
          "Opgavens noter. Ret en note direkte, eller vælg en række og tryk Delete for at slette den."},
     }},
    {"AdminForm",
     {
         {"Me", "Klokk Administration", "",
          "The settings of KlokkTime. They are kept in your own database and take effect when you press OK.",
          "KlokkTimes indstillinger. De gemmes i din egen database og træder i kraft, når du trykker OK."},
         {"UserLabel", "Brugernavn:", "", "", ""},
         {"UserName", "", "", "Your initials, which name your files and your row on the company list.",
          "Dine initialer, som navngiver dine filer og din række på firmaets liste."},
         {"OKButton", "&OK", "", "Takes the settings and closes the window.",
          "Bruger indstillingerne og lukker vinduet."},
         {"TipsCheck", "Værktøjstip", "", "Shows a short tip when the pointer rests on a field.",
          "Viser et kort tip, når markøren hviler over et felt."},
         {"EnterpriseMDBLabel", "Placering af firmaets fælles opgaveliste", "", "", ""},
         {"EnterpriseMDBText", "", "",
          "The company database that holds the shared job list and the list of users. Click the box to "
          "choose the file.",
          "Firmaets database med den fælles opgaveliste og listen over brugere. Klik i feltet for at vælge "
          "filen."},
         {"AdminCheck", "Jeg kan tilføje o&pgaver til firmaets database", "",
          "Lets you add new jobs to the company job list from the search box.",
          "Giver dig lov til at føje nye opgaver til firmaets opgaveliste fra søgefeltet."},
         {"SuperCheck", "Jeg kan ændre andres &STATUS", "",
          "Lets you set your colleagues' status texts on the shared list.",
          "Giver dig lov til at sætte dine kollegers statustekster på den fælles liste."},
         {"AutoCheck", "Opdatér lokal opgaveliste a&utomatisk", "",
          "Keeps a copy of the company job list beside the program, renewed when the program ends.",
          "Holder en kopi af firmaets opgaveliste ved siden af programmet, fornyet når programmet slutter."},
         {"PollDelay", "", "", "The seconds between two looks at the shared list for states and messages.",
          "Sekunderne mellem to opslag på den fælles liste efter tilstande og beskeder."},
         {"Label1", "Sekunder mellem opdatering af beskeder", "", "", ""},
         {"IdleLabel", "Minutter væk før spørgsmål (0 = fra)", "", "", ""},
         {"BoardCheck", "Vis min klokk på &tavlen", "",
          "While your status text is empty, the board shows your colleagues when you klokked in and on "
          "which job, or since when you are away.",
          "Mens din statustekst er tom, viser tavlen dine kolleger, hvornår du klokkede ind og på hvilken "
          "opgave, eller siden hvornår du er væk."},
     }},
    {"User",
     {
         {"Me", "Klokk Dine initialer, tak", "",
          "KlokkTime does not know you yet. Type your initials and press OK.",
          "KlokkTime kender dig ikke endnu. Skriv dine initialer og tryk OK."},
         {"Command1", "&OK", "", "Takes the initials.", "Bruger initialerne."},
         {"UserName", "", "",
          "Your initials: 1 to 20 letters and digits. They name your files and your row on the company list.",
          "Dine initialer: 1 til 20 bogstaver og cifre. De navngiver dine filer og din række på firmaets "
          "liste."},
         {"FullName", "", "", "Your full name, as the company list has it.",
          "Dit fulde navn, som det står på firmaets liste."},
     }},
    {"Message",
     {
         {"Me", "Besked til", "",
          "Write a short message to a colleague, or to everyone with \"All\". It waits in the queue below "
          "until the next look at the shared list delivers it.",
          "Skriv en kort besked til en kollega, eller til alle med \"All\". Den venter i køen herunder, "
          "til næste opslag på den fælles liste leverer den."},
         {"ToLabel", "Til", "", "", ""},
         {"MessageTo", "", "", "The recipient: a colleague's initials, or \"All\" for everyone.",
          "Modtageren: en kollegas initialer, eller \"All\" for alle."},
         {"MessageText", "", "", "The message, at most one line.", "Beskeden, højst én linje."},
         {"SendButton", "&Send", "", "Queues the message and keeps the window open for another one.",
          "Lægger beskeden i køen og holder vinduet åbent til en ny."},
         {"OKButton", "&OK", "", "Queues the message, unless it was just sent, and closes the window.",
          "Lægger beskeden i køen, hvis den ikke lige er sendt, og lukker vinduet."},
         {"CancelButton", "&Annullér", "", "Closes the window; messages already sent stay in the queue.",
          "Lukker vinduet; beskeder, der allerede er sendt, bliver i køen."},
         {"MessageGrid", "Til|Besked|", "", "The messages waiting to be delivered.",
          "Beskederne, der venter på at blive leveret."},
     }},
    {"Status",
     {
         {"Me", "Status", "",
          "Your status text, shown beside your name on the shared list. Type it or pick a saved one.",
          "Din statustekst, som vises ved dit navn på den fælles liste. Skriv den, eller vælg en gemt."},
         {"StatusCombo", "", "", "The status text, with the texts you saved below it.",
          "Statusteksten, med de tekster, du har gemt, nedenunder."},
         {"SendButton", "&OK", "", "Sets the status text.", "Sætter statusteksten."},
         {"SaveButton", "&Gem", "Gem en tekst, du ofte bruger", "Saves the text for later use, and sets it.",
          "Gemmer teksten til senere brug og sætter den."},
         {"CancelButton", "&Annullér", "", "Closes the window and leaves the status text as it was.",
          "Lukker vinduet og lader statusteksten være, som den var."},
     }},
    {"Help",
     {
         {"Me", "Hjælp", "",
          "Shows the help of the field that had the focus when you pressed F1. It keeps its place and size.",
          "Viser hjælpen til det felt, der havde fokus, da du trykkede F1. Vinduet husker sin plads og "
          "størrelse."},
         {"HelpText", "", "", "The help text. F1 in another window replaces it.",
          "Hjælpeteksten. F1 i et andet vindue erstatter den."},
     }},
};

// Every text of the table has to pass through here, because the Danish letters take more than one
// byte each. "Søgefelt" has 8 letters but 9 bytes in UTF-8: decoded here it becomes 8 characters
// again, while read as Latin-1 it would become 9, with "Ã¸" in place of "ø". This also means that
// the source has to be stored and compiled as UTF-8.
QString utf8(const char* text)
{
    // Reads up to the terminating zero. A null pointer gives a null QString, which the isEmpty()
    // tests below treat like any other empty text.
    return QString::fromUtf8(text);
}

} // namespace

// Copies the rows of the matching window in table order, so the caller gets strings of its own,
// independent of the table. Each call converts all texts of the window again, even if the caller
// needs just one row; a caller that searches repeatedly should keep the list, as AddDesignTexts
// does.
QList<DesignText> DesignTextsOf(const QString& window)
{
    QList<DesignText> texts;
    for (const WindowTexts& w : Shipped) {
        // The match is exact and case-sensitive. The scan does not stop at a hit, so if a window
        // were listed twice, the rows of its second entry would be appended after those of the
        // first. Today each window has a single entry.
        if (window != QLatin1String(w.window))
            continue;
        // DesignText has its fields in the same order as Text and is filled by position as well. A
        // field that is added or moved in one struct has to follow in the other and in this
        // statement; otherwise captions, tips and helps could trade places without a compile
        // error.
        for (const Text& t : w.rows)
            texts << DesignText{utf8(t.row), utf8(t.capDanish), utf8(t.tipDanish), utf8(t.helpEnglish),
                                utf8(t.helpDanish)};
    }
    // Still empty when no window matched. The callers then loop zero times, so an unknown window
    // needs no test of its own in them.
    return texts;
}

// Matches texts to rows by name and edits the rows in place. A row without shipped texts stays as
// it was collected, and a shipped text whose row is not in the list is ignored: no row is ever
// added. For the window RepGen, the row ClipCommand gets "&Kopi" in CapDanish, "Kopiér tabellen
// til udklipsholderen" in TipDanish and its two helps in HelpEnglish and HelpDanish; no other
// column is set here.
void AddDesignTexts(const QString& window, QList<PropertyRow>& rows)
{
    // Fetched once, before the loops, because every call decodes all texts of the window anew.
    const QList<DesignText> texts = DesignTextsOf(window);
    // Has to be a reference that is not const: with a copy of the row, the texts would be set on
    // the copy and lost.
    for (PropertyRow& row : rows) {
        for (const DesignText& text : texts) {
            // Compares the full name, index included, so the text of "DCombo(0)" does not land on
            // "DCombo(1)". The search goes on after a match, which changes nothing as long as a
            // window lists each name once.
            if (text.row != row.name)
                continue;
            // Captures the row of this pass by reference and is called only within the same pass,
            // while that reference is valid. The columns are named by plain strings, so the
            // compiler does not notice a misspelt one; they must be the names that the property
            // rows use.
            auto set = [&row](const char* column, const QString& value) {
                // An empty text means that nothing is shipped for this column, not that the column
                // should be blank. Without the test, a value that the row already holds could be
                // overwritten with nothing.
                if (!value.isEmpty())
                    row.set(QLatin1String(column), value);
            };
            set("CapDanish", text.capDanish);
            set("TipDanish", text.tipDanish);
            set("HelpEnglish", text.helpEnglish);
            set("HelpDanish", text.helpDanish);
        }
    }
}

// Searches the window's rows for the name and then chooses by language. For the window Status and
// the row SendButton the result is "Sætter statusteksten." when LanguageName is "Danish", and
// "Sets the status text." for any other language. The language is read at each call, so a change
// of it takes effect with the next request.
QString ShippedHelpText(const QString& window, const QString& row)
{
    // The loop keeps the returned temporary list alive until it ends, and the return statements
    // copy the string out, so the result does not depend on the list.
    for (const DesignText& text : DesignTextsOf(window)) {
        if (text.row != row)
            continue;
        // Both conditions are needed: without the second, a row that has no Danish help would give
        // a Danish user an empty text instead of the English one. The language name is compared
        // exactly, so "danish" or "Dansk" would also lead to English.
        if (LanguageName == QLatin1String("Danish") && !text.helpDanish.isEmpty())
            return text.helpDanish;
        // Returned even when it is empty, as for a row that has a caption but no help. The search
        // ends here in either case.
        return text.helpEnglish;
    }
    // Reached when the window or the row is unknown. This string is null, whereas an empty help
    // from the table is empty without being null, so a caller should test with isEmpty() to cover
    // both.
    return QString();
}

// Works in three steps whose order matters. The rows must be collected first, because
// AddDesignTexts only completes rows that exist; they must be completed before they are applied,
// because the texts go into the local list and not into the form. No language is chosen here: the
// rows carry the texts of both languages into ApplyPropertyRows.
void ApplyShippedTexts(tk::Form& form, bool showTips)
{
    // A working list for this call alone; it is dropped when the function returns, and nothing
    // here writes it to a database.
    QList<PropertyRow> rows = CollectPropertyRows(form, true);
    // The form's own name selects the table entry. If there is none for it, the rows stay as
    // collected and are applied like that.
    AddDesignTexts(form.name(), rows);
    ApplyPropertyRows(form, rows, showTips);
}
