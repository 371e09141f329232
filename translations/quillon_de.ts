<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ChoiceFields</name>
    <message>
        <source>video quality levels</source>
        <translation>Videoqualitätsstufen</translation>
    </message>
    <message>
        <source>audio quality levels</source>
        <translation>Audioqualitätsstufen</translation>
    </message>
    <message>
        <source>video codecs</source>
        <translation>Video-Codecs</translation>
    </message>
    <message>
        <source>frame sizes</source>
        <translation>Bildgrößen</translation>
    </message>
    <message>
        <source>video bit rates</source>
        <translation>Video-Bitraten</translation>
    </message>
    <message>
        <source>frame rates</source>
        <translation>Bildraten</translation>
    </message>
    <message>
        <source>audio codecs</source>
        <translation>Audio-Codecs</translation>
    </message>
    <message>
        <source>audio bit rates</source>
        <translation>Audio-Bitraten</translation>
    </message>
    <message>
        <source>sample rates</source>
        <translation>Abtastraten</translation>
    </message>
    <message>
        <source>channel choices</source>
        <translation>Kanalwahlen</translation>
    </message>
    <message>
        <source>aspect choices</source>
        <translation>Seitenverhältnisse</translation>
    </message>
    <message>
        <source>letter box choices</source>
        <translation>Letterbox-Wahlen</translation>
    </message>
</context>
<context>
    <name>CliText</name>
    <message>
        <source>--profile %1: no such profile; the nearest are %2 (--list-profiles shows all %3)</source>
        <translation>--profile %1: kein solches Profil; am nächsten sind %2 (--list-profiles zeigt alle %3)</translation>
    </message>
    <message>
        <source>the profile %1 offers no %2: %3</source>
        <translation>das Profil %1 bietet keine %2: %3</translation>
    </message>
    <message>
        <source>the profile %1 offers no %2</source>
        <translation>das Profil %1 bietet keine %2</translation>
    </message>
    <message>
        <source>the profile %1 offers these %2:</source>
        <translation>das Profil %1 bietet diese %2:</translation>
    </message>
    <message>
        <source>--volume %1: the profile %2 cannot change the volume: %3</source>
        <translation>--volume %1: das Profil %2 kann die Lautstärke nicht ändern: %3</translation>
    </message>
    <message>
        <source>a whole number from %1 to %2</source>
        <translation>eine ganze Zahl von %1 bis %2</translation>
    </message>
    <message>
        <source>%1 %2: expected %3</source>
        <translation>%1 %2: erwartet wird %3</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <translation>%1 oder %2</translation>
    </message>
    <message>
        <source>%1 %2: expected seconds (&quot;2.5&quot;) or hh:mm:ss.mmm (&quot;00:01:02.500&quot;), up to 100 hours</source>
        <translation>%1 %2: erwartet werden Sekunden („2.5“) oder hh:mm:ss.mmm („00:01:02.500“), bis zu 100 Stunden</translation>
    </message>
    <message>
        <source>%1 %2: %3; expected track numbers and languages (&quot;1,3&quot;, &quot;eng&quot;), &quot;all&quot; or &quot;none&quot;</source>
        <translation>%1 %2: %3; erwartet werden Spurnummern und Sprachen („1,3“, „eng“), „all“ oder „none“</translation>
    </message>
    <message>
        <source>%1 %2: %3; expected one subtitle track&apos;s number or language (&quot;2&quot;, &quot;eng&quot;)</source>
        <translation>%1 %2: %3; erwartet wird die Nummer oder Sprache einer Untertitelspur („2“, „eng“)</translation>
    </message>
    <message>
        <source>%1: a value is missing</source>
        <translation>%1: ein Wert fehlt</translation>
    </message>
    <message>
        <source>--start and --end: %1</source>
        <translation>--start und --end: %1</translation>
    </message>
    <message>
        <source>no files to convert (quillon-cli --help shows the usage)</source>
        <translation>keine Dateien zum Umwandeln (quillon-cli --help zeigt die Verwendung)</translation>
    </message>
    <message>
        <source>-o and --output-file exclude each other</source>
        <translation>-o und --output-file schließen einander aus</translation>
    </message>
    <message>
        <source>--output-file names the output of exactly one file</source>
        <translation>--output-file benennt die Ausgabe genau einer Datei</translation>
    </message>
    <message>
        <source>no output folder: name it with -o FOLDER</source>
        <translation>kein Ausgabeordner: mit -o ORDNER angeben</translation>
    </message>
    <message>
        <source>--probe: no files to probe</source>
        <translation>--probe: keine Dateien zum Untersuchen</translation>
    </message>
    <message>
        <source>--export-preset NAME FILE: name the preset and one file to write</source>
        <translation>--export-preset NAME DATEI: die Vorgabe und eine zu schreibende Datei angeben</translation>
    </message>
    <message>
        <source>--watch takes its files from the folder, not from the command line</source>
        <translation>--watch nimmt seine Dateien aus dem Ordner, nicht von der Befehlszeile</translation>
    </message>
    <message>
        <source>--watch and --output-file exclude each other</source>
        <translation>--watch und --output-file schließen einander aus</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>unerwartetes Argument %1</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <translation>%1 nimmt keinen Wert</translation>
    </message>
    <message>
        <source>%1: only one of --probe, --list-profiles, --list-choices, --check-libraries, --help and --version at a time</source>
        <translation>%1: nur eines von --probe, --list-profiles, --list-choices, --check-libraries, --help und --version auf einmal</translation>
    </message>
    <message>
        <source>unknown option %1 (quillon-cli --help shows the options)</source>
        <translation>unbekannte Option %1 (quillon-cli --help zeigt die Optionen)</translation>
    </message>
    <message>
        <source>%1: only one of --probe, --list-profiles, --list-choices, --check-libraries, --help, --version and the preset commands at a time</source>
        <translation>%1: nur eines von --probe, --list-profiles, --list-choices, --check-libraries, --help, --version und den Vorgabebefehlen auf einmal</translation>
    </message>
    <message>
        <source>%1 %2: no such preset; none is saved</source>
        <translation>%1 %2: keine solche Vorgabe; es ist keine gespeichert</translation>
    </message>
    <message>
        <source>%1 %2: no such preset; the saved ones are %3</source>
        <translation>%1 %2: keine solche Vorgabe; gespeichert sind %3</translation>
    </message>
    <message>
        <source>a preset named %1 exists; --replace replaces it</source>
        <translation>eine Vorgabe namens %1 existiert; --replace ersetzt sie</translation>
    </message>
    <message>
        <source>--profile %1 and %2 name different profiles; the preset&apos;s is %3</source>
        <translation>--profile %1 und %2 nennen verschiedene Profile; das der Vorgabe ist %3</translation>
    </message>
    <message>
        <source>Saved the preset %1</source>
        <translation>Vorgabe %1 gespeichert</translation>
    </message>
    <message>
        <source>Imported the preset %1</source>
        <translation>Vorgabe %1 importiert</translation>
    </message>
    <message>
        <source>the output folder %1 does not exist or is not a folder</source>
        <translation>der Ausgabeordner %1 existiert nicht oder ist kein Ordner</translation>
    </message>
    <message>
        <source>--output-file %1 is the input file</source>
        <translation>--output-file %1 ist die Eingabedatei</translation>
    </message>
    <message>
        <source>the output folder %1 exists but is not a folder</source>
        <translation>der Ausgabeordner %1 existiert, ist aber kein Ordner</translation>
    </message>
    <message>
        <source>cannot create the output folder %1: %2</source>
        <translation>der Ausgabeordner %1 kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>created the output folder %1</source>
        <translation>Ausgabeordner %1 angelegt</translation>
    </message>
    <message>
        <source>watching %1 (Ctrl-C ends)</source>
        <translation>überwache %1 (Strg-C beendet)</translation>
    </message>
    <message>
        <source>interrupted</source>
        <translation>unterbrochen</translation>
    </message>
    <message>
        <source>%1: stopping; running conversions close their files (Ctrl-C again quits at once)</source>
        <translation>%1: wird angehalten; laufende Umwandlungen schließen ihre Dateien (erneut Strg-C beendet sofort)</translation>
    </message>
    <message>
        <source>Media libraries bound.</source>
        <translation>Medienbibliotheken eingebunden.</translation>
    </message>
</context>
<context>
    <name>ConversionQueueFile</name>
    <message>
        <source>The list of files kept from the last run could not be read (%1); it was left where it is. The list starts empty.</source>
        <translation>Die aus dem letzten Lauf gesicherte Dateiliste konnte nicht gelesen werden (%1); sie blieb, wo sie ist. Die Liste beginnt leer.</translation>
    </message>
    <message>
        <source>The list of files kept from the last run could not be read (%1); it was kept as &quot;%2&quot;. The list starts empty.</source>
        <translation>Die aus dem letzten Lauf gesicherte Dateiliste konnte nicht gelesen werden (%1); sie wurde als „%2“ aufbewahrt. Die Liste beginnt leer.</translation>
    </message>
</context>
<context>
    <name>ConversionQueueWatch</name>
    <message>
        <source>The watched folder &quot;%1&quot; cannot be read (%2).</source>
        <translation>Der überwachte Ordner „%1“ kann nicht gelesen werden (%2).</translation>
    </message>
    <message>
        <source>The watched folder &quot;%1&quot; cannot be read.</source>
        <translation>Der überwachte Ordner „%1“ kann nicht gelesen werden.</translation>
    </message>
</context>
<context>
    <name>MediaFiles</name>
    <message>
        <source>1 file skipped, not a media file: %1</source>
        <translation>1 Datei übersprungen, keine Mediendatei: %1</translation>
    </message>
    <message>
        <source>%1 files skipped, not media files</source>
        <translation>%1 Dateien übersprungen, keine Mediendateien</translation>
    </message>
</context>
<context>
    <name>Presets</name>
    <message>
        <source>the profile %1 offers no %2: %3</source>
        <translation>das Profil %1 bietet keine %2: %3</translation>
    </message>
    <message>
        <source>the profile %1 offers no %2</source>
        <translation>das Profil %1 bietet keine %2</translation>
    </message>
    <message>
        <source>%1 is not offered by the profile %2; its %3 are %4</source>
        <translation>%1 wird vom Profil %2 nicht angeboten; seine %3 sind %4</translation>
    </message>
    <message>
        <source>no such choice</source>
        <translation>keine solche Wahl</translation>
    </message>
    <message>
        <source>no profile has the id %1 (quillon-cli --list-profiles shows the ids)</source>
        <translation>kein Profil hat die Kennung %1 (quillon-cli --list-profiles zeigt die Kennungen)</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>fehlt</translation>
    </message>
    <message>
        <source>not a text</source>
        <translation>kein Text</translation>
    </message>
    <message>
        <source>not a whole number</source>
        <translation>keine ganze Zahl</translation>
    </message>
    <message>
        <source>%1 is out of range %2..%3</source>
        <translation>%1 liegt außerhalb von %2..%3</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>leer</translation>
    </message>
    <message>
        <source>longer than %1 bytes</source>
        <translation>länger als %1 Bytes</translation>
    </message>
    <message>
        <source>holds a control character</source>
        <translation>enthält ein Steuerzeichen</translation>
    </message>
    <message>
        <source>not valid UTF-8</source>
        <translation>kein gültiges UTF-8</translation>
    </message>
    <message>
        <source>no profile is selected</source>
        <translation>kein Profil ist gewählt</translation>
    </message>
    <message>
        <source>the profile %1 is not offered</source>
        <translation>das Profil %1 wird nicht angeboten</translation>
    </message>
    <message>
        <source>the profile %1 cannot change the volume: %2</source>
        <translation>das Profil %1 kann die Lautstärke nicht ändern: %2</translation>
    </message>
    <message>
        <source>not %1</source>
        <translation>nicht %1</translation>
    </message>
    <message>
        <source>not a whole number from 1</source>
        <translation>keine ganze Zahl ab 1</translation>
    </message>
    <message>
        <source>version %1 is newer than this program reads (%2)</source>
        <translation>Version %1 ist neuer als das, was dieses Programm liest (%2)</translation>
    </message>
    <message>
        <source>no such field in version %1</source>
        <translation>kein solches Feld in Version %1</translation>
    </message>
    <message>
        <source>not an object</source>
        <translation>kein Objekt</translation>
    </message>
    <message>
        <source>not true or false</source>
        <translation>weder true noch false</translation>
    </message>
    <message>
        <source>not a JSON file: %1 at byte %2</source>
        <translation>keine JSON-Datei: %1 bei Byte %2</translation>
    </message>
    <message>
        <source>not a JSON object</source>
        <translation>kein JSON-Objekt</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>PreviewPane</name>
    <message>
        <source>Mute</source>
        <translation>Stumm</translation>
    </message>
    <message>
        <source>Half Volume</source>
        <translation>Halbe Lautstärke</translation>
    </message>
    <message>
        <source>Full Volume</source>
        <translation>Volle Lautstärke</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Mute or unmute the preview (right-click: levels)</source>
        <translation>Vorschau stumm schalten oder wieder laut (Rechtsklick: Stufen)</translation>
    </message>
    <message>
        <source>Preview volume</source>
        <translation>Lautstärke der Vorschau</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>Standbild</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;.</source>
        <translation>Die Datei „%1“ kann nicht angelegt werden.</translation>
    </message>
</context>
<context>
    <name>ProfileChoices</name>
    <message>
        <source>it is not offered</source>
        <translation>sie wird nicht angeboten</translation>
    </message>
    <message>
        <source>it copies the streams without re-encoding them</source>
        <translation>es kopiert die Datenströme, ohne sie neu zu kodieren</translation>
    </message>
    <message>
        <source>it writes sound only</source>
        <translation>es schreibt nur Ton</translation>
    </message>
    <message>
        <source>it writes no sound</source>
        <translation>es schreibt keinen Ton</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not use this choice: %2.</source>
        <translation>„%1“ nutzt diese Wahl nicht: %2.</translation>
    </message>
</context>
<context>
    <name>ProgressTexts</name>
    <message>
        <source>%1 converted</source>
        <translation>%1 umgewandelt</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1 fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 stopped</source>
        <translation>%1 angehalten</translation>
    </message>
    <message>
        <source>%1 not started</source>
        <translation>%1 nicht begonnen</translation>
    </message>
    <message>
        <source>Converting %1 of %2: %3</source>
        <translation>Umwandlung %1 von %2: %3</translation>
    </message>
    <message>
        <source>%1 elapsed</source>
        <translation>%1 vergangen</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>%1 verbleibend</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Wird angehalten...</translation>
    </message>
    <message>
        <source>estimating...</source>
        <translation>wird geschätzt...</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Visit Ombrel Software Website</source>
        <translation>Website von Ombrel Software besuchen</translation>
    </message>
    <message>
        <source>Contact Support Department</source>
        <translation>Kundendienst kontaktieren</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TAdditionalOptions</name>
    <message>
        <source>Additional Options</source>
        <translation>Weitere Optionen</translation>
    </message>
    <message>
        <source> Additional Options </source>
        <translation> Weitere Optionen </translation>
    </message>
    <message>
        <source>Overwrite Existing File With The Same Name</source>
        <translation>Vorhandene Datei gleichen Namens überschreiben</translation>
    </message>
    <message>
        <source>&amp;Drop Down Items in Output Format List</source>
        <translation>&amp;Zeilen der Liste der Ausgabeformate</translation>
    </message>
    <message>
        <source>How many files are converted at once; &quot;Auto&quot; converts one per processor core.</source>
        <translation>Wie viele Dateien gleichzeitig umgewandelt werden; „Auto“ wandelt eine je Prozessorkern um.</translation>
    </message>
    <message>
        <source>&amp;Simultaneous conversions</source>
        <translation>&amp;Gleichzeitige Umwandlungen</translation>
    </message>
    <message>
        <source> General Video Settings </source>
        <translation> Allgemeine Videoeinstellungen </translation>
    </message>
    <message>
        <source>Video &amp;Zoom : </source>
        <translation>&amp;Videozoom : </translation>
    </message>
    <message>
        <source>Video &amp;Aspect Ratio : </source>
        <translation>&amp;Seitenverhältnis : </translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
</context>
<context>
    <name>TFileListModel</name>
    <message>
        <source>Video File Name</source>
        <translation>Videodatei</translation>
    </message>
    <message>
        <source>Video Size</source>
        <translation>Bildgröße</translation>
    </message>
    <message>
        <source>FrameRate</source>
        <translation>Bildrate</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>Time Left</source>
        <translation>Restzeit</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
</context>
<context>
    <name>TMainWindow</name>
    <message>
        <source>The volume of the files converted now; &quot;Set Volume as Default&quot; (Options menu or right-click) keeps it for the next sessions</source>
        <translation>Die Lautstärke der jetzt umgewandelten Dateien; „Lautstärke als Standard setzen“ (Menü Optionen oder Rechtsklick) behält sie für die nächsten Sitzungen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Add Files</source>
        <translation>Dateien &amp;hinzufügen</translation>
    </message>
    <message>
        <source>Add F&amp;older...</source>
        <translation>&amp;Ordner hinzufügen...</translation>
    </message>
    <message>
        <source>&amp;Watch a Folder...</source>
        <translation>Ordner &amp;überwachen...</translation>
    </message>
    <message>
        <source>&amp;Convert</source>
        <translation>&amp;Umwandeln</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;Set Options</source>
        <translation>&amp;Einstellungen...</translation>
    </message>
    <message>
        <source>Set &amp;Volume as Default</source>
        <translation>&amp;Lautstärke als Standard setzen</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>Activity &amp;Log</source>
        <translation>&amp;Protokoll</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Open &amp;Help File</source>
        <translation>&amp;Hilfe öffnen</translation>
    </message>
    <message>
        <source>&amp;Visit Ombrel Software Website</source>
        <translation>&amp;Website von Ombrel Software besuchen</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>Watc&amp;hed Folders</source>
        <translation>Über&amp;wachte Ordner</translation>
    </message>
    <message>
        <source>Add File</source>
        <translation>Datei hinzufügen</translation>
    </message>
    <message>
        <source>Add files to the list (Ctrl+O)</source>
        <translation>Dateien zur Liste hinzufügen (Strg+O)</translation>
    </message>
    <message>
        <source>Remove File</source>
        <translation>Datei entfernen</translation>
    </message>
    <message>
        <source>Remove the selected files (Delete)</source>
        <translation>Die ausgewählten Dateien entfernen (Entf)</translation>
    </message>
    <message>
        <source>Clear All </source>
        <translation>Alle entfernen </translation>
    </message>
    <message>
        <source>Remove every file from the list</source>
        <translation>Alle Dateien aus der Liste entfernen</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Stop all conversions (Esc)</source>
        <translation>Alle Umwandlungen anhalten (Esc)</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Convert the checked files (Ctrl+Return)</source>
        <translation>Die angehakten Dateien umwandeln (Strg+Eingabe)</translation>
    </message>
    <message>
        <source>Output Fol&amp;der :</source>
        <translation>A&amp;usgabeordner :</translation>
    </message>
    <message>
        <source>Type, paste or choose a folder</source>
        <translation>Ordner eingeben, einfügen oder wählen</translation>
    </message>
    <message>
        <source>Choose the output folder</source>
        <translation>Ausgabeordner wählen</translation>
    </message>
    <message>
        <source>Set Output For&amp;mat :</source>
        <translation>Ausgabe&amp;format :</translation>
    </message>
    <message>
        <source>The selected file&apos;s messages appear here.</source>
        <translation>Hier stehen die Meldungen der ausgewählten Datei.</translation>
    </message>
    <message>
        <source>Check All Items</source>
        <translation>Alle anhaken</translation>
    </message>
    <message>
        <source>Uncheck All Items</source>
        <translation>Alle Haken entfernen</translation>
    </message>
    <message>
        <source>Remove Selected Item</source>
        <translation>Ausgewählte entfernen</translation>
    </message>
    <message>
        <source>Clear All Items</source>
        <translation>Alle entfernen</translation>
    </message>
    <message>
        <source>Clear Finished</source>
        <translation>Fertige entfernen</translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Convert Again</source>
        <translation>Erneut umwandeln</translation>
    </message>
    <message>
        <source>Play Selected File</source>
        <translation>Ausgewählte Datei abspielen</translation>
    </message>
    <message>
        <source>Split Selected File</source>
        <translation>Ausgewählte Datei teilen</translation>
    </message>
    <message>
        <source>Video Settings</source>
        <translation>Videoeinstellungen</translation>
    </message>
    <message>
        <source>Video &amp;Quality :</source>
        <translation>Video&amp;qualität :</translation>
    </message>
    <message>
        <source>Video Si&amp;ze :</source>
        <translation>Bild&amp;größe :</translation>
    </message>
    <message>
        <source>Frame &amp;Rate :</source>
        <translation>&amp;Bildrate :</translation>
    </message>
    <message>
        <source>Audio Settings</source>
        <translation>Audioeinstellungen</translation>
    </message>
    <message>
        <source>A&amp;udio Quality :</source>
        <translation>Audioqua&amp;lität :</translation>
    </message>
    <message>
        <source>Cha&amp;nnels :</source>
        <translation>&amp;Kanäle :</translation>
    </message>
    <message>
        <source>Vo&amp;lume :</source>
        <translation>Lau&amp;tstärke :</translation>
    </message>
    <message>
        <source>What to do when the batch has converted its files</source>
        <translation>Was geschehen soll, wenn alle Dateien umgewandelt sind</translation>
    </message>
    <message>
        <source>When done: %1</source>
        <translation>Danach: %1</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Open the folder the snapshot was saved in</source>
        <translation>Den Ordner des Standbilds öffnen</translation>
    </message>
    <message>
        <source>The volume %1 is the default from now on</source>
        <translation>Die Lautstärke %1 ist ab jetzt der Standard</translation>
    </message>
    <message>
        <source>Snapshot saved: %1</source>
        <translation>Standbild gespeichert: %1</translation>
    </message>
    <message>
        <source>Choose the required output folder below :</source>
        <translation>Wählen Sie unten den Ausgabeordner :</translation>
    </message>
    <message>
        <source>Choose a folder to add the media files below it :</source>
        <translation>Wählen Sie einen Ordner, dessen Mediendateien hinzugefügt werden :</translation>
    </message>
    <message>
        <source>The output folder &quot;%1&quot; does not exist.
Create it?</source>
        <translation>Der Ausgabeordner „%1“ existiert nicht.
Soll er angelegt werden?</translation>
    </message>
    <message>
        <source>The output folder &quot;%1&quot; cannot be created.</source>
        <translation>Der Ausgabeordner „%1“ kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Choose a folder to watch: files that appear in it are converted :</source>
        <translation>Wählen Sie einen Ordner zum Überwachen: neue Dateien darin werden umgewandelt :</translation>
    </message>
    <message>
        <source>Stop Watching %1</source>
        <translation>%1 nicht mehr überwachen</translation>
    </message>
    <message>
        <source>Some files are missing. Please re-install this software</source>
        <translation>Einige Dateien fehlen. Bitte installieren Sie das Programm neu</translation>
    </message>
    <message>
        <source>S&amp;tart :</source>
        <translation>A&amp;nfang :</translation>
    </message>
    <message>
        <source>&amp;End :</source>
        <translation>&amp;Ende :</translation>
    </message>
    <message>
        <source>Set Start</source>
        <translation>Anfang setzen</translation>
    </message>
    <message>
        <source>Set End</source>
        <translation>Ende setzen</translation>
    </message>
    <message>
        <source>Start the conversion at the preview&apos;s position</source>
        <translation>Die Umwandlung an der Stelle der Vorschau beginnen</translation>
    </message>
    <message>
        <source>End the conversion at the preview&apos;s position</source>
        <translation>Die Umwandlung an der Stelle der Vorschau enden lassen</translation>
    </message>
    <message>
        <source>whole file</source>
        <translation>ganze Datei</translation>
    </message>
    <message>
        <source>A time as hh:mm:ss.mmm or in seconds; empty: the whole file</source>
        <translation>Eine Zeit als hh:mm:ss.mmm oder in Sekunden; leer: die ganze Datei</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no time: type hh:mm:ss.mmm or seconds, or leave the field empty.</source>
        <translation>„%1“ ist keine Zeit: geben Sie hh:mm:ss.mmm oder Sekunden ein, oder lassen Sie das Feld leer.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Trim</source>
        <translation>Zuschnitt</translation>
    </message>
    <message>
        <source>&amp;Trim and Tracks...</source>
        <translation>&amp;Zuschnitt und Spuren...</translation>
    </message>
    <message>
        <source>Trim and Tracks...</source>
        <translation>Zuschnitt und Spuren...</translation>
    </message>
    <message>
        <source>Trim and Tracks</source>
        <translation>Zuschnitt und Spuren</translation>
    </message>
    <message>
        <source>Select a file in the list.</source>
        <translation>Wählen Sie eine Datei in der Liste.</translation>
    </message>
    <message>
        <source>Save as &amp;Preset...</source>
        <translation>Als Vo&amp;reinstellung speichern...</translation>
    </message>
    <message>
        <source>&amp;Manage Presets...</source>
        <translation>Voreinstellungen &amp;verwalten...</translation>
    </message>
    <message>
        <source>My Presets</source>
        <translation>Meine Voreinstellungen</translation>
    </message>
    <message>
        <source>The preset &quot;%1&quot; cannot be used: %2</source>
        <translation>Die Voreinstellung „%1“ kann nicht verwendet werden: %2</translation>
    </message>
    <message>
        <source>Preset &quot;%1&quot; chosen</source>
        <translation>Voreinstellung „%1“ gewählt</translation>
    </message>
    <message>
        <source>Save as Preset</source>
        <translation>Als Voreinstellung speichern</translation>
    </message>
    <message>
        <source>A preset named &quot;%1&quot; exists already. Replace it?</source>
        <translation>Eine Voreinstellung namens „%1“ gibt es schon. Ersetzen?</translation>
    </message>
    <message>
        <source>Preset &quot;%1&quot; saved</source>
        <translation>Voreinstellung „%1“ gespeichert</translation>
    </message>
    <message>
        <source>Choose the tracks</source>
        <translation>Spuren auswählen</translation>
    </message>
    <message>
        <source>Off: the tracks the profile takes</source>
        <translation>Aus: die Spuren, die das Profil nimmt</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>Spur</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Codec</source>
        <translation>Codec</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Kanäle</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>&amp;Burn in subtitles :</source>
        <translation>Untertitel ein&amp;brennen :</translation>
    </message>
    <message>
        <source>The subtitle track drawn onto the pictures</source>
        <translation>Die Untertitelspur, die in die Bilder gezeichnet wird</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>Untertitel</translation>
    </message>
    <message>
        <source>default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(keine)</translation>
    </message>
    <message>
        <source>The list could not be kept: %1</source>
        <translation>Die Liste konnte nicht gesichert werden: %1</translation>
    </message>
</context>
<context>
    <name>TPresetManager</name>
    <message>
        <source>Preset name:</source>
        <translation>Name der Voreinstellung:</translation>
    </message>
    <message>
        <source>Manage Presets</source>
        <translation>Voreinstellungen verwalten</translation>
    </message>
    <message>
        <source>&amp;Rename...</source>
        <translation>&amp;Umbenennen...</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&amp;Import...</source>
        <translation>&amp;Importieren...</translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation>&amp;Exportieren...</translation>
    </message>
    <message>
        <source>Preset files (*.json);;All files (*)</source>
        <translation>Voreinstellungsdateien (*.json);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Rename Preset</source>
        <translation>Voreinstellung umbenennen</translation>
    </message>
    <message>
        <source>A preset named &quot;%1&quot; exists already.</source>
        <translation>Eine Voreinstellung namens „%1“ gibt es schon.</translation>
    </message>
    <message>
        <source>Delete the preset &quot;%1&quot;?</source>
        <translation>Die Voreinstellung „%1“ löschen?</translation>
    </message>
    <message>
        <source>Import Preset</source>
        <translation>Voreinstellung importieren</translation>
    </message>
    <message>
        <source>%1 cannot be imported: %2</source>
        <translation>%1 kann nicht importiert werden: %2</translation>
    </message>
    <message>
        <source>A preset named &quot;%1&quot; exists already. Replace it?</source>
        <translation>Eine Voreinstellung namens „%1“ gibt es schon. Ersetzen?</translation>
    </message>
</context>
<context>
    <name>TWhenDone</name>
    <message>
        <source>Do nothing</source>
        <translation>Nichts tun</translation>
    </message>
    <message>
        <source>Quit Quillon</source>
        <translation>Quillon beenden</translation>
    </message>
    <message>
        <source>Suspend</source>
        <translation>Ruhezustand</translation>
    </message>
    <message>
        <source>Power off</source>
        <translation>Ausschalten</translation>
    </message>
</context>
<context>
    <name>TWindowFileList</name>
    <message>
        <source>Converts %1 to %2 of %3</source>
        <translation>Wandelt %1 bis %2 von %3 um</translation>
    </message>
</context>
<context>
    <name>TrackChoices</name>
    <message>
        <source>%1 is no track number (they start at 1)</source>
        <translation>%1 ist keine Spurnummer (sie beginnen bei 1)</translation>
    </message>
    <message>
        <source>%1 names no single track</source>
        <translation>%1 nennt keine einzelne Spur</translation>
    </message>
    <message>
        <source>%1 is neither a track number nor a language code such as &quot;eng&quot;</source>
        <translation>%1 ist weder eine Spurnummer noch ein Sprachcode wie „eng“</translation>
    </message>
</context>
<context>
    <name>TrimRange</name>
    <message>
        <source>the end %1 is not after the start %2</source>
        <translation>das Ende %1 liegt nicht nach dem Anfang %2</translation>
    </message>
    <message>
        <source>the start %1 is at or past the end of the file (%2)</source>
        <translation>der Anfang %1 liegt am oder nach dem Ende der Datei (%2)</translation>
    </message>
</context>
<context>
    <name>queue_text</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Confirmation</source>
        <translation>Bestätigung</translation>
    </message>
    <message>
        <source>Please Add Files To Convert!</source>
        <translation>Bitte fügen Sie Dateien zum Umwandeln hinzu!</translation>
    </message>
    <message>
        <source>Please select an output folder!</source>
        <translation>Bitte wählen Sie einen Ausgabeordner!</translation>
    </message>
    <message>
        <source>All Conversions Completed</source>
        <translation>Alle Umwandlungen abgeschlossen</translation>
    </message>
    <message>
        <source>Stop all conversions?</source>
        <translation>Alle Umwandlungen anhalten?</translation>
    </message>
    <message>
        <source>Stop all conversions and quit?</source>
        <translation>Alle Umwandlungen anhalten und beenden?</translation>
    </message>
    <message>
        <source>The output folder &quot;%1&quot;
<byte value="xd"/>does not exist or has been deleted!
<byte value="xd"/>Please choose a new output folder.</source>
        <translation>Der Ausgabeordner „%1“
<byte value="xd"/>existiert nicht oder wurde gelöscht!
<byte value="xd"/>Bitte wählen Sie einen neuen Ausgabeordner.</translation>
    </message>
</context>
</TS>
