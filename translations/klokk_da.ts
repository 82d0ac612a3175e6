<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="da" sourcelanguage="en">
<context>
    <name>AdminForm</name>
    <message>
        <source>A password does not go into the address: it would stand here for anyone to read, and KlokkTime never keeps one. Write the address without it (postgresql://user@host:port/database) and put the password into your ~/.pgpass file.</source>
        <translation>En adgangskode hører ikke hjemme i adressen: den ville stå her, så alle kan læse den, og KlokkTime gemmer aldrig en adgangskode. Skriv adressen uden den (postgresql://bruger@vært:port/database), og skriv adgangskoden i din ~/.pgpass-fil.</translation>
    </message>
    <message>
        <source>The company database &quot;%1&quot; cannot be opened:
%2

The company job list is off until a company database is chosen that can be opened.</source>
        <translation>Firmaets database &quot;%1&quot; kan ikke åbnes:
%2

Firmaets opgaveliste er slået fra, indtil der vælges en firmadatabase, der kan åbnes.</translation>
    </message>
    <message>
        <source>The company database &quot;%1&quot; cannot be found.

%2</source>
        <translation>Firmaets database &quot;%1&quot; findes ikke.

%2</translation>
    </message>
    <message>
        <source>The company job list stays the one of &quot;%1&quot;.</source>
        <translation>Firmaets opgaveliste er fortsat den fra &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The company job list stays off.</source>
        <translation>Firmaets opgaveliste forbliver slået fra.</translation>
    </message>
</context>
<context>
    <name>AwayQuery</name>
    <message>
        <source>%1 yesterday</source>
        <translation>%1 i går</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 t %2 min</translation>
    </message>
    <message>
        <source>Away since %1, %2</source>
        <translation>Væk siden %1, %2</translation>
    </message>
</context>
<context>
    <name>Chart</name>
    <message>
        <source>Daily Hours</source>
        <translation>Dagstimer</translation>
    </message>
    <message>
        <source>Hours Total</source>
        <translation>Timer i alt</translation>
    </message>
    <message>
        <source>Save the chart</source>
        <translation>Gem grafen</translation>
    </message>
    <message>
        <source>PNG images (*.png);;PDF files (*.pdf)</source>
        <translation>PNG-billeder (*.png);;PDF-filer (*.pdf)</translation>
    </message>
    <message>
        <source>The chart could not be saved:
%1</source>
        <translation>Grafen kunne ikke gemmes:
%1</translation>
    </message>
    <message>
        <source>%1 %2: %3 hours (rounded %4)</source>
        <translation>%1 %2: %3 timer (afrundet %4)</translation>
    </message>
    <message>
        <source>%1 %2, %3: %4 hours (rounded %5); the day %6 hours</source>
        <translation>%1 %2, %3: %4 timer (afrundet %5); dagen %6 timer</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Timer</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be written.</source>
        <translation>Filen &quot;%1&quot; kan ikke skrives.</translation>
    </message>
</context>
<context>
    <name>DBGrid</name>
    <message>
        <source>%1 %2 keeps its value.</source>
        <translation>%1 %2 beholder sin værdi.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number. %2 keeps its value.</source>
        <translation>&quot;%1&quot; er ikke et tal. %2 beholder sin værdi.</translation>
    </message>
</context>
<context>
    <name>DateTimeText</name>
    <message>
        <source>&quot;%1&quot; is not a date and time.</source>
        <translation>&quot;%1&quot; er ikke en dato og et klokkeslæt.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not on the clock: at %2 on %3 the clocks go forward to %4, so the times from %2 to %4 do not come that day.</source>
        <translation>&quot;%1&quot; findes ikke på uret: kl. %2 den %3 stilles urene frem til %4, så tiderne fra %2 til %4 kommer ikke den dag.</translation>
    </message>
    <message>
        <source>%1 comes twice that day: at %2 the clocks go back to %3. It is taken as the first time, %4; type %5 to mean the second.</source>
        <translation>%1 kommer to gange den dag: kl. %2 stilles urene tilbage til %3. Tiden tages som den første, %4; skriv %5 for at mene den anden.</translation>
    </message>
    <message>
        <source>%1 comes twice that day: at %2 the clocks go back to %3. It is taken as the second time, %4; type %5 to mean the first.</source>
        <translation>%1 kommer to gange den dag: kl. %2 stilles urene tilbage til %3. Tiden tages som den anden, %4; skriv %5 for at mene den første.</translation>
    </message>
</context>
<context>
    <name>FormProperties</name>
    <message>
        <source>The window &quot;%1&quot; (its place, size, texts and settings) could not be stored in %2: it opens as it was stored before next time.</source>
        <translation>Vinduet &quot;%1&quot; (dets placering, størrelse, tekster og indstillinger) kunne ikke gemmes i %2: det åbner, som det sidst blev gemt, næste gang.</translation>
    </message>
</context>
<context>
    <name>IOQuery</name>
    <message>
        <source>%1 Please write the klokk-out time like this: %2</source>
        <translation>%1 Skriv klokk ud-tiden sådan her: %2</translation>
    </message>
    <message>
        <source>You are klokking out in the FUTURE! (but that&apos;s ok)</source>
        <translation>Du klokker ud i FREMTIDEN! (men det er i orden)</translation>
    </message>
    <message>
        <source>You are klokking out EARLIER than IN! (if I could turn back time...)</source>
        <translation>Du klokker ud FØR du klokkede ind! (hvis jeg bare kunne skrue tiden tilbage...)</translation>
    </message>
    <message>
        <source>Last activity %1</source>
        <translation>Sidste aktivitet %1</translation>
    </message>
</context>
<context>
    <name>KlokkRecords</name>
    <message>
        <source>%1 has no table &quot;%2&quot;, which the klokk records need.</source>
        <translation>%1 har ingen tabel &quot;%2&quot;, som klokk-registreringerne skal bruge.</translation>
    </message>
    <message>
        <source>The record database was refused when the program started.</source>
        <translation>Registreringsdatabasen blev afvist, da programmet startede.</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 kan ikke læses: %2</translation>
    </message>
</context>
<context>
    <name>KlokkService</name>
    <message>
        <source>The program has no record database open.</source>
        <translation>Programmet har ingen postdatabase åben.</translation>
    </message>
    <message>
        <source>A job is needed to klokk in.</source>
        <translation>Der skal en opgave til for at klokke ind.</translation>
    </message>
    <message>
        <source>The klokk-in could not be stored.</source>
        <translation>Klokke-ind kunne ikke gemmes.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no time; write it as 2026-03-02T17:00:00+01:00.</source>
        <translation>&quot;%1&quot; er ikke et tidspunkt; skriv det som 2026-03-02T17:00:00+01:00.</translation>
    </message>
    <message>
        <source>Not klokked in.</source>
        <translation>Ikke klokket ind.</translation>
    </message>
    <message>
        <source>%1 lies in the future.</source>
        <translation>%1 ligger i fremtiden.</translation>
    </message>
    <message>
        <source>%1 lies before the klokk-in at %2.</source>
        <translation>%1 ligger før klokke-ind %2.</translation>
    </message>
    <message>
        <source>The klokk-out could not be stored.</source>
        <translation>Klokke-ud kunne ikke gemmes.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no date; write it as 2026-03-02.</source>
        <translation>&quot;%1&quot; er ikke en dato; skriv den som 2026-03-02.</translation>
    </message>
    <message>
        <source>The period&apos;s first day %1 lies after its last %2.</source>
        <translation>Periodens første dag %1 ligger efter dens sidste %2.</translation>
    </message>
    <message>
        <source>The records cannot be read: %1</source>
        <translation>Posterne kan ikke læses: %1</translation>
    </message>
    <message>
        <source>No company database is open.</source>
        <translation>Ingen firmadatabase er åben.</translation>
    </message>
    <message>
        <source>The board&apos;s users cannot be read: %1</source>
        <translation>Tavlens brugere kan ikke læses: %1</translation>
    </message>
    <message>
        <source>The format is csv, json or ics, not &quot;%1&quot;.</source>
        <translation>Formatet er csv, json eller ics, ikke &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The format is timewarrior, csv or ics, not &quot;%1&quot;.</source>
        <translation>Formatet er timewarrior, csv eller ics, ikke &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>the file</source>
        <translation>filen</translation>
    </message>
</context>
<context>
    <name>KlokkTray</name>
    <message>
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 t %2 min</translation>
    </message>
    <message>
        <source>Klokk out</source>
        <translation>Klokk ud</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Oversigt</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Afslut</translation>
    </message>
    <message>
        <source>Klokked in</source>
        <translation>Klokket ind</translation>
    </message>
    <message>
        <source>Klokked in for %1</source>
        <translation>Klokket ind i %1</translation>
    </message>
</context>
<context>
    <name>KlokkWin</name>
    <message>
        <source>Not current: the company database could not be read since %1. The board shows what it read last, and what you do is written once it can be read.</source>
        <translation>Ikke aktuel: firmadatabasen har ikke kunnet læses siden %1. Tavlen viser det, den læste sidst, og det, du gør, skrives, så snart den kan læses.</translation>
    </message>
    <message>
        <source>The company database could not be written, so your colleagues&apos; boards do not show that you closed the program; they will once you start it again.</source>
        <translation>Firmadatabasen kunne ikke skrives, så dine kollegers tavler viser ikke, at du har lukket programmet; det gør de, når du starter det igen.</translation>
    </message>
    <message>
        <source>%1 Status</source>
        <translation>Status for %1</translation>
    </message>
    <message>
        <source>The klokk record for &quot;%1&quot; could not be stored, so you are not klokked in.</source>
        <translation>Klokk-registreringen for &quot;%1&quot; kunne ikke gemmes, så du er ikke klokket ind.</translation>
    </message>
    <message>
        <source>The klokk-out time could not be stored in the last klokk record, so you are still klokked in.

</source>
        <translation>Klokk ud-tiden kunne ikke gemmes i den sidste klokk-registrering, så du er stadig klokket ind.

</translation>
    </message>
    <message>
        <source>Klokk &amp;OUT</source>
        <translation>Klokk &amp;UD</translation>
    </message>
    <message>
        <source>Klokk &amp;IN</source>
        <translation>Klokk &amp;IND</translation>
    </message>
    <message>
        <source>%1 Klokked Out</source>
        <translation>%1 Klokket ud</translation>
    </message>
    <message>
        <source>The job &quot;%1&quot; could not be added to the job list.

%2</source>
        <translation>Opgaven &quot;%1&quot; kunne ikke føjes til opgavelisten.

%2</translation>
    </message>
    <message>
        <source>Use Admin button to get access to the Enterprise Job list</source>
        <translation>Brug knappen Admin for at få adgang til firmaets opgaveliste</translation>
    </message>
    <message>
        <source>The company database can be read but not written, so the job &quot;%1&quot; cannot be added to its job list.</source>
        <translation>Firmaets database kan læses, men ikke skrives, så opgaven &quot;%1&quot; kan ikke føjes til dens opgaveliste.</translation>
    </message>
    <message>
        <source>Your klokk records cannot be used: %1

The program goes on, but you cannot klokk in or out until the file is mended or moved away.</source>
        <translation>Dine klokk-registreringer kan ikke bruges: %1

Programmet kører videre, men du kan ikke klokke ind eller ud, før filen er rettet eller flyttet væk.</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Cannot run the program!
KlokkTime runs in its program directory, %1, which holds the program file &quot;%2&quot; and its blank databases. Start it from the menu entry &quot;KlokkTime&quot;, or from a terminal in that directory.</source>
        <translation>Programmet kan ikke køre!
KlokkTime kører i sin programmappe, %1, som rummer programfilen &quot;%2&quot; og dens tomme databaser. Start det fra menupunktet &quot;KlokkTime&quot; eller fra en terminal i den mappe.</translation>
    </message>
</context>
<context>
    <name>Message</name>
    <message>
        <source>There is nobody else on the board to send the message to.</source>
        <translation>Der er ingen andre på tavlen at sende beskeden til.</translation>
    </message>
    <message>
        <source>There is no other user &quot;%1&quot; on the board: the message was not sent.

Choose a recipient from the list, or &quot;All&quot;.</source>
        <translation>Der er ingen anden bruger &quot;%1&quot; på tavlen: beskeden blev ikke sendt.

Vælg en modtager på listen, eller &quot;All&quot;.</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>The message to %1 could not be queued:
%2</source>
        <translation>Beskeden til %1 kunne ikke sættes i kø:
%2</translation>
    </message>
</context>
<context>
    <name>Module1</name>
    <message>
        <source>The blank database &quot;%1&quot; is missing from the program directory %2.</source>
        <translation>Den tomme database &quot;%1&quot; mangler i programmappen %2.</translation>
    </message>
    <message>
        <source>Cannot create %1 from &quot;%2&quot;: %3 of that name is in the way.
Move it away or rename it, then start the program again.</source>
        <translation>Kan ikke oprette %1 ud fra &quot;%2&quot;: %3 med det navn står i vejen.
Flyt den væk eller omdøb den, og start så programmet igen.</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>en mappe</translation>
    </message>
    <message>
        <source>a file that cannot be read</source>
        <translation>en fil, der ikke kan læses</translation>
    </message>
    <message>
        <source>something that is not a regular file</source>
        <translation>noget, der ikke er en almindelig fil</translation>
    </message>
    <message>
        <source>Cannot create %1 from &quot;%2&quot;: %3.
Check that the program directory is writable.</source>
        <translation>Kan ikke oprette %1 ud fra &quot;%2&quot;: %3.
Tjek, at der kan skrives i programmappen.</translation>
    </message>
    <message>
        <source>Cannot open %1</source>
        <translation>Kan ikke åbne %1</translation>
    </message>
    <message>
        <source>the finished copy could not be renamed into place</source>
        <translation>den færdige kopi kunne ikke omdøbes på plads</translation>
    </message>
    <message>
        <source>KlokkTime is already running: another copy of the program holds this file. Use the window of the copy that runs.</source>
        <translation>KlokkTime kører allerede: en anden kopi af programmet holder denne fil. Brug vinduet fra den kopi, der kører.</translation>
    </message>
</context>
<context>
    <name>Notes</name>
    <message>
        <source>local database</source>
        <translation>lokale database</translation>
    </message>
    <message>
        <source>The note could not be saved.
%1

It is still in the note box.</source>
        <translation>Noten kunne ikke gemmes.
%1

Den står stadig i notefeltet.</translation>
    </message>
</context>
<context>
    <name>RepGen</name>
    <message>
        <source>Jan</source>
        <translation>jan</translation>
    </message>
    <message>
        <source>Feb</source>
        <translation>feb</translation>
    </message>
    <message>
        <source>Mar</source>
        <translation>mar</translation>
    </message>
    <message>
        <source>Apr</source>
        <translation>apr</translation>
    </message>
    <message>
        <source>May</source>
        <translation>maj</translation>
    </message>
    <message>
        <source>Jun</source>
        <translation>jun</translation>
    </message>
    <message>
        <source>Jul</source>
        <translation>jul</translation>
    </message>
    <message>
        <source>Aug</source>
        <translation>aug</translation>
    </message>
    <message>
        <source>Sep</source>
        <translation>sep</translation>
    </message>
    <message>
        <source>Oct</source>
        <translation>okt</translation>
    </message>
    <message>
        <source>Nov</source>
        <translation>nov</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>dec</translation>
    </message>
    <message>
        <source>Last</source>
        <translation>Sidste</translation>
    </message>
    <message>
        <source>First</source>
        <translation>Første</translation>
    </message>
    <message>
        <source>The first day of the period, &quot;%1&quot;, is no day.

Type a day of the month from 1 to 31, %2 or %3, or pick one from the list.</source>
        <translation>Periodens første dag, &quot;%1&quot;, er ingen dag.

Skriv en dag i måneden fra 1 til 31, %2 eller %3, eller vælg en på listen.</translation>
    </message>
    <message>
        <source>The last day of the period, &quot;%1&quot;, is no day.

Type a day of the month from 1 to 31, %2 or %3, or pick one from the list.</source>
        <translation>Periodens sidste dag, &quot;%1&quot;, er ingen dag.

Skriv en dag i måneden fra 1 til 31, %2 eller %3, eller vælg en på listen.</translation>
    </message>
    <message>
        <source>It could not be opened when the program started.</source>
        <translation>Den kunne ikke åbnes, da programmet startede.</translation>
    </message>
    <message>
        <source>The summary could not be made.
%1</source>
        <translation>Oversigten kunne ikke laves.
%1</translation>
    </message>
    <message>
        <source>record database</source>
        <translation>registreringsdatabase</translation>
    </message>
    <message>
        <source>No printer is installed.

Save the timesheet as a PDF file instead?</source>
        <translation>Der er ingen printer installeret.

Gem timesedlen som PDF-fil i stedet?</translation>
    </message>
    <message>
        <source>The timesheet did not reach the printer &quot;%1&quot;:
%2

Save the timesheet as a PDF file instead?</source>
        <translation>Timesedlen nåede ikke frem til printeren &quot;%1&quot;:
%2

Gem timesedlen som PDF-fil i stedet?</translation>
    </message>
    <message>
        <source>Save the timesheet as a PDF file</source>
        <translation>Gem timesedlen som PDF-fil</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>PDF-filer (*.pdf)</translation>
    </message>
    <message>
        <source>The timesheet could not be printed into a file:
%1</source>
        <translation>Timesedlen kunne ikke udskrives til en fil:
%1</translation>
    </message>
    <message>
        <source>The chart shows the summary: choose Hours Total or Daily Hours first.</source>
        <translation>Grafen viser oversigten: vælg først Timer i alt eller Dagstimer.</translation>
    </message>
    <message>
        <source>Choose Hours Total or Daily Hours first: the table they show is saved.</source>
        <translation>Vælg Timer i alt eller Dagstimer først: det er den tabel, de viser, der gemmes.</translation>
    </message>
    <message>
        <source>Save the table</source>
        <translation>Gem tabellen</translation>
    </message>
    <message>
        <source>CSV (*.csv);;JSON (*.json);;iCalendar, the period&apos;s records (*.ics)</source>
        <translation>CSV (*.csv);;JSON (*.json);;iCalendar, periodens poster (*.ics)</translation>
    </message>
    <message>
        <source>Choose a name that ends in .csv, .json or .ics, which says the form to save.</source>
        <translation>Vælg et navn, der ender på .csv, .json eller .ics, som fortæller, hvilken form der gemmes.</translation>
    </message>
    <message>
        <source>The table could not be saved as %1: %2</source>
        <translation>Tabellen kunne ikke gemmes som %1: %2</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>This desktop does not tell programs how long it has seen no keyboard or mouse input, so the time away cannot be noticed here.</source>
        <translation>Dette skrivebord fortæller ikke programmer, hvor længe det ikke har mærket tastatur eller mus, så tiden væk kan ikke ses her.</translation>
    </message>
    <message>
        <source>It could not be opened as a company database.</source>
        <translation>Den kunne ikke åbnes som firmadatabase.</translation>
    </message>
    <message>
        <source>The file holds no company job list (its table &quot;%1&quot; with the index &quot;%2&quot;).</source>
        <translation>Filen har ingen opgaveliste for firmaet (dens tabel &quot;%1&quot; med indekset &quot;%2&quot;).</translation>
    </message>
    <message>
        <source>Please type your initials.</source>
        <translation>Skriv dine initialer.</translation>
    </message>
    <message>
        <source>Initials can be at most %1 characters long; &quot;%2&quot; has %3.</source>
        <translation>Initialer kan højst have %1 tegn; &quot;%2&quot; har %3.</translation>
    </message>
    <message>
        <source>Initials can hold letters and digits only, not &quot;%1&quot;.
Please type them without blanks, dots, slashes or other signs.</source>
        <translation>Initialer kan kun indeholde bogstaver og cifre, ikke &quot;%1&quot;.
Skriv dem uden mellemrum, punktummer, skråstreger eller andre tegn.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a name the program uses for its own files and tables.
Please type other initials.</source>
        <translation>&quot;%1&quot; er et navn, programmet bruger til sine egne filer og tabeller.
Skriv andre initialer.</translation>
    </message>
    <message>
        <source>The company database %1 is not a regular file (it is a folder, a pipe or a device). The program goes on without the company job list.</source>
        <translation>Firmaets database %1 er ikke en almindelig fil (den er en mappe, en pipe eller en enhed). Programmet kører videre uden firmaets opgaveliste.</translation>
    </message>
    <message>
        <source>The company database %1 can be read but not written. Its job list is used as it is, but no job can be added to it, and the presence and message board is off until the file can be written.</source>
        <translation>Firmaets database %1 kan læses, men ikke skrives. Dens opgaveliste bruges, som den er, men der kan ikke føjes opgaver til den, og tavlen med tilstede og beskeder er slået fra, indtil filen kan skrives.</translation>
    </message>
</context>
<context>
    <name>TableProblem</name>
    <message>
        <source>The %1 &quot;%2&quot; cannot be opened:
%3</source>
        <translation>Filen &quot;%2&quot; (%1) kan ikke åbnes:
%3</translation>
    </message>
    <message>
        <source>The table &quot;%1&quot; is missing from the %2 &quot;%3&quot;.</source>
        <translation>Tabellen &quot;%1&quot; mangler i filen &quot;%3&quot; (%2).</translation>
    </message>
    <message>
        <source>The table &quot;%1&quot; of the %2 &quot;%3&quot; cannot be read or written:
%4</source>
        <translation>Tabellen &quot;%1&quot; i filen &quot;%3&quot; (%2) kan ikke læses eller skrives:
%4</translation>
    </message>
</context>
<context>
    <name>TimesheetPrint</name>
    <message>
        <source>The page could not be started.</source>
        <translation>Siden kunne ikke begyndes.</translation>
    </message>
    <message>
        <source>The document could not be finished.</source>
        <translation>Dokumentet kunne ikke gøres færdigt.</translation>
    </message>
    <message>
        <source>A new page could not be started.</source>
        <translation>En ny side kunne ikke begyndes.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be written. %2</source>
        <translation>Filen &quot;%1&quot; kan ikke skrives. %2</translation>
    </message>
    <message>
        <source>No temporary folder can be made for the print file.</source>
        <translation>Der kan ikke laves en midlertidig mappe til udskriftsfilen.</translation>
    </message>
</context>
<context>
    <name>exchange</name>
    <message>
        <source>Job</source>
        <translation>Opgave</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Dag</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Timer</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>I alt</translation>
    </message>
    <message>
        <source>has no job</source>
        <translation>har ingen opgave</translation>
    </message>
    <message>
        <source>is open-ended: it has no end</source>
        <translation>er åben: den har ingen slutning</translation>
    </message>
    <message>
        <source>ends before it starts</source>
        <translation>slutter, før den begynder</translation>
    </message>
    <message>
        <source>has no start</source>
        <translation>har ingen begyndelse</translation>
    </message>
    <message>
        <source>has a start that is no time: %1</source>
        <translation>har en begyndelse, der ikke er et tidspunkt: %1</translation>
    </message>
    <message>
        <source>has an end that is no time: %1</source>
        <translation>har en slutning, der ikke er et tidspunkt: %1</translation>
    </message>
    <message>
        <source>has no tags, so no job</source>
        <translation>har ingen mærker og dermed ingen opgave</translation>
    </message>
    <message>
        <source>has a quote that is never closed</source>
        <translation>har et anførselstegn, der aldrig lukkes</translation>
    </message>
    <message>
        <source>lasts whole days, not a stretch of time</source>
        <translation>varer hele dage, ikke et tidsrum</translation>
    </message>
    <message>
        <source>has a %1 that is no time: %2</source>
        <translation>har en %1, der ikke er et tidspunkt: %2</translation>
    </message>
    <message>
        <source>names a time zone this computer does not know: %1</source>
        <translation>nævner en tidszone, som denne computer ikke kender: %1</translation>
    </message>
    <message>
        <source>is not a Timewarrior export: it does not begin with &quot;[&quot;</source>
        <translation>er ikke en eksport fra Timewarrior: den begynder ikke med &quot;[&quot;</translation>
    </message>
    <message>
        <source>ends before the closing &quot;]&quot;</source>
        <translation>slutter før det afsluttende &quot;]&quot;</translation>
    </message>
    <message>
        <source>is not an interval of a Timewarrior export</source>
        <translation>er ikke et interval fra en eksport fra Timewarrior</translation>
    </message>
    <message>
        <source>has text after the closing &quot;]&quot;</source>
        <translation>har tekst efter det afsluttende &quot;]&quot;</translation>
    </message>
    <message>
        <source>has no heading line</source>
        <translation>har ingen overskriftslinje</translation>
    </message>
    <message>
        <source>has no heading of the columns needed: a job (&quot;JobID&quot;, &quot;JobName&quot; or &quot;Job&quot;), &quot;Start&quot; and &quot;End&quot;</source>
        <translation>har ikke overskrifterne på de nødvendige kolonner: en opgave (&quot;JobID&quot;, &quot;JobName&quot; eller &quot;Job&quot;), &quot;Start&quot; og &quot;End&quot;</translation>
    </message>
    <message>
        <source>is not an iCalendar file: it does not begin with BEGIN:VCALENDAR</source>
        <translation>er ikke en iCalendar-fil: den begynder ikke med BEGIN:VCALENDAR</translation>
    </message>
    <message>
        <source>has no DTSTART</source>
        <translation>har ingen DTSTART</translation>
    </message>
    <message>
        <source>has a DURATION that is none: %1</source>
        <translation>har en DURATION, der ikke er en varighed: %1</translation>
    </message>
    <message>
        <source>has no END:VEVENT</source>
        <translation>har ingen END:VEVENT</translation>
    </message>
    <message>
        <source>overlaps the open record klokked in at %1</source>
        <translation>overlapper den åbne post, klokket ind %1</translation>
    </message>
    <message>
        <source>overlaps the record from %1 to %2</source>
        <translation>overlapper posten fra %1 til %2</translation>
    </message>
    <message>
        <source>overlaps the entry on line %1</source>
        <translation>overlapper posten på linje %1</translation>
    </message>
    <message>
        <source>%1: nothing was added, since the records could not be written: %2</source>
        <translation>%1: intet blev tilføjet, da posterne ikke kunne skrives: %2</translation>
    </message>
    <message>
        <source>%1: there is nothing to add.</source>
        <translation>%1: der er intet at tilføje.</translation>
    </message>
    <message>
        <source>These entries would be left out:</source>
        <translation>Disse poster ville blive udeladt:</translation>
    </message>
    <message>
        <source>These entries were left out:</source>
        <translation>Disse poster blev udeladt:</translation>
    </message>
    <message>
        <source>  line %1: %2</source>
        <translation>  linje %1: %2</translation>
    </message>
    <message>
        <source>%1: nothing was added, since these entries cannot be added:</source>
        <translation>%1: intet blev tilføjet, da disse poster ikke kan tilføjes:</translation>
    </message>
    <message>
        <source>%1: would add 1 record, %2 hours, from %3 to %4.</source>
        <translation>%1: ville tilføje 1 post, %2 timer, fra %3 til %4.</translation>
    </message>
    <message>
        <source>%1: added 1 record, %2 hours, from %3 to %4.</source>
        <translation>%1: tilføjede 1 post, %2 timer, fra %3 til %4.</translation>
    </message>
    <message>
        <source>%1: would add %2 records, %3 hours, from %4 to %5.</source>
        <translation>%1: ville tilføje %2 poster, %3 timer, fra %4 til %5.</translation>
    </message>
    <message>
        <source>%1: added %2 records, %3 hours, from %4 to %5.</source>
        <translation>%1: tilføjede %2 poster, %3 timer, fra %4 til %5.</translation>
    </message>
</context>
<context>
    <name>klokkctl</name>
    <message>
        <source>Usage: klokkctl [--dir DIR] [--user INITIALS | --records FILE] COMMAND [OPTIONS]

Reads and writes KlokkTime&apos;s klokk records from the command line.

Commands:
  status                         the klokk state: klokked in on which job since when, or out
  in JOB                         klokk in on JOB (&quot;ID : Name&quot;), klokking out of an open record first
  out [--at TIME]                klokk out now, or at TIME
  jobs                           the recent jobs, newest first
  report --from DATE --to DATE [--by job|day] [--format text|csv|json]
                                 the hours per job, or per day and job, of the period
  export --from DATE --to DATE --format csv|json|ics [--output FILE]
                                 the period&apos;s records (klokked in on those days)
  import FILE --format timewarrior|csv|ics [--dry-run] [--skip-bad]
                                 adds the records of a file (&quot;-&quot; reads standard input) in one go;
                                 a file with overlapping, open-ended or malformed entries is refused
                                 unless --skip-bad leaves them out; --dry-run says what would be added

Options:
  --dir DIR        the program directory (default: the one klokkctl lies in, else the current one)
  --user INITIALS  whose records (default: the initials of the login name)
  --records FILE   the record database itself
  -h, --help       this text

TIME is ISO 8601 (2026-03-02T17:00:00+01:00; without an offset, the local clock) or HH:MM of today;
DATE is 2026-03-02. Times are written as ISO 8601 with their offset.

Exit status: 0 done, 1 refused or failed, 2 wrong command line, 3 the program holds the files.
</source>
        <translation>Brug: klokkctl [--dir MAPPE] [--user INITIALER | --records FIL] KOMMANDO [TILVALG]

Læser og skriver KlokkTimes klokkeposter fra kommandolinjen.

Kommandoer:
  status                         klokkestatus: klokket ind på hvilken opgave siden hvornår, eller ude
  in JOB                         klokker ind på JOB (&quot;ID : Navn&quot;); en åben post klokkes ud først
  out [--at TID]                 klokker ud nu, eller på TID
  jobs                           de seneste opgaver, nyeste først
  report --from DATO --to DATO [--by job|day] [--format text|csv|json]
                                 periodens timer pr. opgave, eller pr. dag og opgave
  export --from DATO --to DATO --format csv|json|ics [--output FIL]
                                 periodens poster (klokket ind på de dage)
  import FIL --format timewarrior|csv|ics [--dry-run] [--skip-bad]
                                 tilføjer postene i en fil (&quot;-&quot; læser standardinput) på én gang;
                                 en fil med overlappende, åbne eller fejlagtige poster afvises,
                                 medmindre --skip-bad udelader dem; --dry-run fortæller, hvad der ville blive tilføjet

Tilvalg:
  --dir MAPPE        programmappen (standard: den klokkctl ligger i, ellers den aktuelle)
  --user INITIALER   hvis poster (standard: initialerne af login-navnet)
  --records FIL      selve postdatabasen
  -h, --help         denne tekst

TID er ISO 8601 (2026-03-02T17:00:00+01:00; uden forskydning det lokale ur) eller TT:MM i dag;
DATO er 2026-03-02. Tider skrives som ISO 8601 med deres forskydning.

Slutstatus: 0 udført, 1 afvist eller mislykket, 2 forkert kommandolinje, 3 programmet holder filerne.
</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>ukendt tilvalg %1</translation>
    </message>
    <message>
        <source>--%1 needs a value</source>
        <translation>--%1 skal have en værdi</translation>
    </message>
    <message>
        <source>Try klokkctl --help.</source>
        <translation>Prøv klokkctl --help.</translation>
    </message>
    <message>
        <source>%1 takes no --%2</source>
        <translation>%1 tager ikke --%2</translation>
    </message>
    <message>
        <source>%1 takes no argument %2</source>
        <translation>%1 tager ikke argumentet %2</translation>
    </message>
    <message>
        <source>%1 needs %2</source>
        <translation>%1 skal have %2</translation>
    </message>
    <message>
        <source>a job</source>
        <translation>en opgave</translation>
    </message>
    <message>
        <source>one file</source>
        <translation>én fil</translation>
    </message>
    <message>
        <source>there is no record database %1: start KlokkTime once, or name the file with --user or --records</source>
        <translation>der er ingen postdatabase %1: start KlokkTime én gang, eller angiv filen med --user eller --records</translation>
    </message>
    <message>
        <source>%1 is held by the running KlokkTime, which does not answer on the session bus</source>
        <translation>%1 holdes af det kørende KlokkTime, som ikke svarer på sessionsbussen</translation>
    </message>
    <message>
        <source>%1 needs --from DATE and --to DATE</source>
        <translation>%1 skal have --from DATO og --to DATO</translation>
    </message>
    <message>
        <source>--%1 %2 is no date; write it as 2026-03-02</source>
        <translation>--%1 %2 er ikke en dato; skriv den som 2026-03-02</translation>
    </message>
    <message>
        <source>--from %1 lies after --to %2</source>
        <translation>--from %1 ligger efter --to %2</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>ingen kommando angivet</translation>
    </message>
    <message>
        <source>unknown command %1</source>
        <translation>ukendt kommando %1</translation>
    </message>
    <message>
        <source>give --user or --records, not both</source>
        <translation>angiv --user eller --records, ikke begge</translation>
    </message>
    <message>
        <source>Klokked out: there are no records yet.</source>
        <translation>Klokket ud: der er endnu ingen poster.</translation>
    </message>
    <message>
        <source>Klokked in on %1 since %2 (%3 hours).</source>
        <translation>Klokket ind på %1 siden %2 (%3 timer).</translation>
    </message>
    <message>
        <source>Klokked out since %1 (last on %2).</source>
        <translation>Klokket ud siden %1 (sidst på %2).</translation>
    </message>
    <message>
        <source>in needs a job</source>
        <translation>in skal have en opgave</translation>
    </message>
    <message>
        <source>the klokk-in could not be stored: %1</source>
        <translation>klokke-ind kunne ikke gemmes: %1</translation>
    </message>
    <message>
        <source>Klokked in on %1 at %2.</source>
        <translation>Klokket ind på %1 %2.</translation>
    </message>
    <message>
        <source>--at %1 is no time; write it as 17:00 or 2026-03-02T17:00:00+01:00</source>
        <translation>--at %1 er ikke et tidspunkt; skriv det som 17:00 eller 2026-03-02T17:00:00+01:00</translation>
    </message>
    <message>
        <source>%1 lies in the future</source>
        <translation>%1 ligger i fremtiden</translation>
    </message>
    <message>
        <source>Klokked out of %1 at %2 (%3 hours).</source>
        <translation>Klokket ud af %1 %2 (%3 timer).</translation>
    </message>
    <message>
        <source>not klokked in</source>
        <translation>ikke klokket ind</translation>
    </message>
    <message>
        <source>%1 lies before the klokk-in at %2</source>
        <translation>%1 ligger før klokke-ind %2</translation>
    </message>
    <message>
        <source>the klokk-out could not be stored: %1</source>
        <translation>klokke-ud kunne ikke gemmes: %1</translation>
    </message>
    <message>
        <source>--by is job or day, not %1</source>
        <translation>--by er job eller day, ikke %1</translation>
    </message>
    <message>
        <source>--format of a report is text, csv or json, not %1</source>
        <translation>--format for en rapport er text, csv eller json, ikke %1</translation>
    </message>
    <message>
        <source>export needs --format csv, json or ics</source>
        <translation>export skal have --format csv, json eller ics</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>kan ikke skrive %1: %2</translation>
    </message>
    <message>
        <source>cannot write to standard output</source>
        <translation>kan ikke skrive til standardoutput</translation>
    </message>
    <message>
        <source>the records could not be read: %1</source>
        <translation>posterne kunne ikke læses: %1</translation>
    </message>
    <message>
        <source>the output</source>
        <translation>outputtet</translation>
    </message>
    <message>
        <source>Wrote %1 records to %2.</source>
        <translation>Skrev %1 poster til %2.</translation>
    </message>
    <message>
        <source>import needs --format timewarrior, csv or ics</source>
        <translation>import skal have --format timewarrior, csv eller ics</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>kan ikke læse %1: %2</translation>
    </message>
    <message>
        <source>Nothing was added. Mend the entries named, or give --skip-bad to add the others.</source>
        <translation>Intet blev tilføjet. Ret de nævnte poster, eller angiv --skip-bad for at tilføje de andre.</translation>
    </message>
    <message>
        <source>the running KlokkTime did not answer: %1</source>
        <translation>det kørende KlokkTime svarede ikke: %1</translation>
    </message>
    <message>
        <source>Klokked out.</source>
        <translation>Klokket ud.</translation>
    </message>
    <message>
        <source>Not klokked in.</source>
        <translation>Ikke klokket ind.</translation>
    </message>
</context>
</TS>
