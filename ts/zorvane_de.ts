<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>GpgME::GpgContext</name>
    <message>
        <source>No Key Selected</source>
        <translation>Kein Schlüssel ausgewählt</translation>
    </message>
    <message>
        <source>Error encrypting:</source>
        <translation>Fehler beim Verschlüsseln:</translation>
    </message>
    <message>
        <source>&lt;br&gt;No private key with id %1 present in keyring</source>
        <translation>&lt;br&gt;Kein privater Schlüssel mit der ID %1 im Schlüsselbund vorhanden</translation>
    </message>
    <message>
        <source>Unsupported algorithm</source>
        <translation>Nicht unterstützter Algorithmus</translation>
    </message>
    <message>
        <source>Error decrypting:</source>
        <translation>Fehler beim Entschlüsseln:</translation>
    </message>
    <message>
        <source>Key Selection</source>
        <translation>Schlüsselauswahl</translation>
    </message>
    <message>
        <source>No Private Key Selected</source>
        <translation>Kein privater Schlüssel ausgewählt</translation>
    </message>
    <message>
        <source>Error signing:</source>
        <translation>Fehler beim Signieren:</translation>
    </message>
    <message>
        <source>Wrong password</source>
        <translation>Falsches Passwort</translation>
    </message>
    <message>
        <source>Enter Password for</source>
        <translation>Passwort eingeben für</translation>
    </message>
    <message>
        <source>Enter Password</source>
        <translation>Passwort eingeben</translation>
    </message>
</context>
<context>
    <name>KeyDetailsDialog</name>
    <message>
        <source>Owner details</source>
        <translation>Angaben zum Inhaber</translation>
    </message>
    <message>
        <source>Key details</source>
        <translation>Schlüsseldetails</translation>
    </message>
    <message>
        <source>Fingerprint</source>
        <translation>Fingerabdruck</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>E-Mailaddress:</source>
        <translation>E-Mail-Adresse:</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>Kommentar:</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source> / Never</source>
        <translation> / Nie</translation>
    </message>
    <message>
        <source>Key size:</source>
        <translation>Schlüssellänge:</translation>
    </message>
    <message>
        <source>Expires on: </source>
        <translation>Läuft ab am: </translation>
    </message>
    <message>
        <source>Algorithm: </source>
        <translation>Algorithmus: </translation>
    </message>
    <message>
        <source>Created on: </source>
        <translation>Erstellt am: </translation>
    </message>
    <message>
        <source>Key ID: </source>
        <translation>Schlüssel-ID: </translation>
    </message>
    <message>
        <source>copy fingerprint to clipboard</source>
        <translation>Fingerabdruck in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Additional Uids</source>
        <translation>Weitere Benutzerkennungen</translation>
    </message>
    <message>
        <source>Private Key</source>
        <translation>Privater Schlüssel</translation>
    </message>
    <message>
        <source>Export Private Key</source>
        <translation>Privaten Schlüssel exportieren</translation>
    </message>
    <message>
        <source>Warning: Key revoked</source>
        <translation>Warnung: Schlüssel widerrufen</translation>
    </message>
    <message>
        <source>Warning: Key expired</source>
        <translation>Warnung: Schlüssel abgelaufen</translation>
    </message>
    <message>
        <source>Keydetails</source>
        <translation>Schlüsseldetails</translation>
    </message>
    <message>
        <source>Exporting private Key</source>
        <translation>Privaten Schlüssel exportieren</translation>
    </message>
    <message>
        <source>You are about to export your private key.
This is NOT your public key, so don't give it away.
Make sure you keep it save.Do you really want to export your private key?</source>
        <translation>Sie sind dabei, Ihren privaten Schlüssel zu exportieren.
Das ist NICHT Ihr öffentlicher Schlüssel, geben Sie ihn also nicht weiter.
Bewahren Sie ihn sicher auf. Wollen Sie Ihren privaten Schlüssel wirklich exportieren?</translation>
    </message>
    <message>
        <source>Export error</source>
        <translation>Fehler beim Exportieren</translation>
    </message>
    <message>
        <source>Export Key To File</source>
        <translation>Schlüssel in Datei exportieren</translation>
    </message>
    <message>
        <source>Key Files</source>
        <translation>Schlüsseldateien</translation>
    </message>
    <message>
        <source>Couldn't open %1 for writing</source>
        <translation>%1 konnte nicht zum Schreiben geöffnet werden</translation>
    </message>
</context>
<context>
    <name>KeyGenDialog</name>
    <message>
        <source>Generate Key</source>
        <translation>Schlüssel erzeugen</translation>
    </message>
    <message>
        <source>Password Strength</source>
        <translation>Passwortstärke</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>E-Mailaddress:</source>
        <translation>E-Mail-Adresse:</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>Kommentar:</translation>
    </message>
    <message>
        <source>Expiration Date:</source>
        <translation>Ablaufdatum:</translation>
    </message>
    <message>
        <source>Never Expire</source>
        <translation>Läuft nie ab</translation>
    </message>
    <message>
        <source>KeySize (in Bit):</source>
        <translation>Schlüssellänge (in Bit):</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Password: Strength
Weak -&gt; Strong</source>
        <translation>Passwortstärke:
Schwach -&gt; Stark</translation>
    </message>
    <message>
        <source>Repeat Password:</source>
        <translation>Passwort wiederholen:</translation>
    </message>
    <message>
        <source>  Name must contain at least five characters.  
</source>
        <translation>  Der Name muss mindestens fünf Zeichen lang sein.  
</translation>
    </message>
    <message>
        <source>  Name, E-Mailaddress and Comment must not contain line breaks.  </source>
        <translation>  Name, E-Mail-Adresse und Kommentar dürfen keine Zeilenumbrüche enthalten.  </translation>
    </message>
    <message>
        <source>  Password and Repeat don't match.  </source>
        <translation>  Passwort und Wiederholung stimmen nicht überein.  </translation>
    </message>
    <message>
        <source>Generating Key...</source>
        <translation>Schlüssel wird erzeugt...</translation>
    </message>
    <message>
        <source>Collecting random data for key generation.
 This may take a while.
 To speed up the process use your computer
 (e.g. browse the net, listen to music,...)</source>
        <translation>Zufallsdaten für die Schlüsselerzeugung werden gesammelt.
 Das kann eine Weile dauern.
 Um den Vorgang zu beschleunigen, benutzen Sie Ihren Computer
 (z. B. im Netz surfen, Musik hören,...)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <source>New key created</source>
        <translation>Neuer Schlüssel erzeugt</translation>
    </message>
</context>
<context>
    <name>KeyImportDetailDialog</name>
    <message>
        <source>Key import details</source>
        <translation>Details zum Schlüsselimport</translation>
    </message>
    <message>
        <source>No keys found to import</source>
        <translation>Keine Schlüssel zum Importieren gefunden</translation>
    </message>
    <message>
        <source>Genral key import info</source>
        <translation>Allgemeine Angaben zum Schlüsselimport</translation>
    </message>
    <message>
        <source>Considered:</source>
        <translation>Geprüft:</translation>
    </message>
    <message>
        <source>Public unchanged:</source>
        <translation>Öffentlich unverändert:</translation>
    </message>
    <message>
        <source>Imported:</source>
        <translation>Importiert:</translation>
    </message>
    <message>
        <source>Not imported:</source>
        <translation>Nicht importiert:</translation>
    </message>
    <message>
        <source>Private read:</source>
        <translation>Privat gelesen:</translation>
    </message>
    <message>
        <source>Private imported:</source>
        <translation>Privat importiert:</translation>
    </message>
    <message>
        <source>Private unchanged:</source>
        <translation>Privat unverändert:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Fingerprint</source>
        <translation>Fingerabdruck</translation>
    </message>
    <message>
        <source>private</source>
        <translation>privat</translation>
    </message>
    <message>
        <source>public</source>
        <translation>öffentlich</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>unverändert</translation>
    </message>
    <message>
        <source>new key</source>
        <translation>neuer Schlüssel</translation>
    </message>
    <message>
        <source>new subkey</source>
        <translation>neuer Unterschlüssel</translation>
    </message>
    <message>
        <source>new signature</source>
        <translation>neue Signatur</translation>
    </message>
    <message>
        <source>new uid</source>
        <translation>neue Benutzerkennung</translation>
    </message>
</context>
<context>
    <name>KeyList</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>EMail</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>Import Keys</source>
        <translation>Schlüssel importieren</translation>
    </message>
    <message>
        <source>You've dropped something on the keylist.
 zorvane will now try to import key(s).</source>
        <translation>Sie haben etwas auf der Schlüsselliste abgelegt.
 zorvane versucht nun, Schlüssel daraus zu importieren.</translation>
    </message>
    <message>
        <source>Always import without bothering.</source>
        <translation>Immer ohne Nachfrage importieren.</translation>
    </message>
</context>
<context>
    <name>KeyMgmt</name>
    <message>
        <source>Keymanagement</source>
        <translation>Schlüsselverwaltung</translation>
    </message>
    <message>
        <source>&amp;Close Key Management</source>
        <translation>Schlüsselverwaltung s&amp;chließen</translation>
    </message>
    <message>
        <source>Close Key Management</source>
        <translation>Schlüsselverwaltung schließen</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Import New Key From File</source>
        <translation>Neuen Schlüssel aus Datei importieren</translation>
    </message>
    <message>
        <source>&amp;Clipboard</source>
        <translation>&amp;Zwischenablage</translation>
    </message>
    <message>
        <source>Import New Key From Clipboard</source>
        <translation>Neuen Schlüssel aus der Zwischenablage importieren</translation>
    </message>
    <message>
        <source>&amp;Keyserver</source>
        <translation>&amp;Schlüsselserver</translation>
    </message>
    <message>
        <source>Import New Key From Keyserver</source>
        <translation>Neuen Schlüssel von einem Schlüsselserver importieren</translation>
    </message>
    <message>
        <source>Export To &amp;Clipboard</source>
        <translation>In die &amp;Zwischenablage exportieren</translation>
    </message>
    <message>
        <source>Export Selected Key(s) To Clipboard</source>
        <translation>Ausgewählte Schlüssel in die Zwischenablage exportieren</translation>
    </message>
    <message>
        <source>Export To &amp;File</source>
        <translation>In &amp;Datei exportieren</translation>
    </message>
    <message>
        <source>Export Selected Key(s) To File</source>
        <translation>Ausgewählte Schlüssel in eine Datei exportieren</translation>
    </message>
    <message>
        <source>Delete Selected Key(s)</source>
        <translation>Ausgewählte Schlüssel löschen</translation>
    </message>
    <message>
        <source>Delete the Selected keys</source>
        <translation>Die ausgewählten Schlüssel löschen</translation>
    </message>
    <message>
        <source>Delete Checked Key(s)</source>
        <translation>Markierte Schlüssel löschen</translation>
    </message>
    <message>
        <source>Delete the Checked keys</source>
        <translation>Die markierten Schlüssel löschen</translation>
    </message>
    <message>
        <source>Generate Key</source>
        <translation>Schlüssel erzeugen</translation>
    </message>
    <message>
        <source>Generate New Key</source>
        <translation>Neuen Schlüssel erzeugen</translation>
    </message>
    <message>
        <source>Show Keydetails</source>
        <translation>Schlüsseldetails anzeigen</translation>
    </message>
    <message>
        <source>Show Details for this Key</source>
        <translation>Details zu diesem Schlüssel anzeigen</translation>
    </message>
    <message>
        <source>&amp;Key</source>
        <translation>&amp;Schlüssel</translation>
    </message>
    <message>
        <source>&amp;Import Key From...</source>
        <translation>Schlüssel &amp;importieren aus...</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Schlüssel</translation>
    </message>
    <message>
        <source>Import key</source>
        <translation>Schlüssel importieren</translation>
    </message>
    <message>
        <source>Import key from</source>
        <translation>Schlüssel importieren aus</translation>
    </message>
    <message>
        <source>Open Key</source>
        <translation>Schlüssel öffnen</translation>
    </message>
    <message>
        <source>Key Files</source>
        <translation>Schlüsseldateien</translation>
    </message>
    <message>
        <source>Keyring files</source>
        <translation>Schlüsselbunddateien</translation>
    </message>
    <message>
        <source>Export Key To File</source>
        <translation>Schlüssel in Datei exportieren</translation>
    </message>
    <message>
        <source>key(s) exported</source>
        <translation>Schlüssel exportiert</translation>
    </message>
    <message>
        <source>Deleting Keys</source>
        <translation>Schlüssel löschen</translation>
    </message>
    <message>
        <source>&lt;b&gt;Are you sure that you want to delete the following keys?.&lt;/b&gt;&lt;br/&gt;&lt;br/&gt;</source>
        <translation>&lt;b&gt;Wollen Sie die folgenden Schlüssel wirklich löschen?&lt;/b&gt;&lt;br/&gt;&lt;br/&gt;</translation>
    </message>
    <message>
        <source>&lt;br/&gt;The action can not be undone.</source>
        <translation>&lt;br/&gt;Dieser Schritt kann nicht rückgängig gemacht werden.</translation>
    </message>
</context>
<context>
    <name>QuitDialog</name>
    <message>
        <source>Unsaved files</source>
        <translation>Ungespeicherte Dateien</translation>
    </message>
    <message>
        <source>&lt;h3&gt;%1 files contain unsaved information.&lt;br/&gt;Save the changes before closing?&lt;/h3&gt;</source>
        <translation>&lt;h3&gt;%1 Dateien enthalten ungespeicherte Änderungen.&lt;br/&gt;Sollen die Änderungen vor dem Schließen gespeichert werden?&lt;/h3&gt;</translation>
    </message>
    <message>
        <source>Check the files you want to save:</source>
        <translation>Markieren Sie die Dateien, die gespeichert werden sollen:</translation>
    </message>
    <message>
        <source>&lt;b&gt;Note:&lt;/b&gt; If you don't save these files, all changes are lost.&lt;br/&gt;</source>
        <translation>&lt;b&gt;Hinweis:&lt;/b&gt; Wenn Sie diese Dateien nicht speichern, gehen alle Änderungen verloren.&lt;br/&gt;</translation>
    </message>
</context>
<context>
    <name>TextEdit</name>
    <message>
        <source>untitled</source>
        <translation>unbenannt</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>Anwendung</translation>
    </message>
    <message>
        <source>Cannot read file %1:
%2.</source>
        <translation>Datei %1 kann nicht gelesen werden:
%2.</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Datei %1 kann nicht geschrieben werden:
%2.</translation>
    </message>
    <message>
        <source>Save file </source>
        <translation>Datei speichern </translation>
    </message>
    <message>
        <source>Unsaved document</source>
        <translation>Ungespeichertes Dokument</translation>
    </message>
    <message>
        <source>&lt;h3&gt;The document "%1" has been modified.&lt;br/&gt;Do you want to save your changes?&lt;/h3&gt;</source>
        <translation>&lt;h3&gt;Das Dokument "%1" wurde geändert.&lt;br/&gt;Wollen Sie die Änderungen speichern?&lt;/h3&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Note:&lt;/b&gt; If you don't save these files, all changes are lost.&lt;br/&gt;</source>
        <translation>&lt;b&gt;Hinweis:&lt;/b&gt; Wenn Sie diese Dateien nicht speichern, gehen alle Änderungen verloren.&lt;br/&gt;</translation>
    </message>
</context>
</TS>
