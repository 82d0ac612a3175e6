<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="da" sourcelanguage="en">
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
</TS>
