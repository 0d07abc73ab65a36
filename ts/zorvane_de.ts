<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AdvancedTab</name>
    <message>
        <source>Show Steganographic Options.</source>
        <translation>Steganographie-Optionen anzeigen.</translation>
    </message>
    <message>
        <source>Show Steganography Options [Advanced]</source>
        <translation>Steganographie-Optionen anzeigen [Erweitert]</translation>
    </message>
</context>
<context>
    <name>AppearanceTab</name>
    <message>
        <source>Save window size and position on exit.</source>
        <translation>Fenstergröße und -position beim Beenden speichern.</translation>
    </message>
    <message>
        <source>Iconsize</source>
        <translation>Symbolgröße</translation>
    </message>
    <message>
        <source>small</source>
        <translation>klein</translation>
    </message>
    <message>
        <source>medium</source>
        <translation>mittel</translation>
    </message>
    <message>
        <source>large</source>
        <translation>groß</translation>
    </message>
    <message>
        <source>Iconstyle</source>
        <translation>Symbolstil</translation>
    </message>
    <message>
        <source>just text</source>
        <translation>nur Text</translation>
    </message>
    <message>
        <source>just icons</source>
        <translation>nur Symbole</translation>
    </message>
    <message>
        <source>text and icons</source>
        <translation>Text und Symbole</translation>
    </message>
    <message>
        <source>Windowstate</source>
        <translation>Fensterzustand</translation>
    </message>
</context>
<context>
    <name>AttachmentTableModel</name>
    <message>
        <source>Filename</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Contenttype</source>
        <translation>Inhaltstyp</translation>
    </message>
</context>
<context>
    <name>Attachments</name>
    <message>
        <source>Save File</source>
        <translation>Datei speichern</translation>
    </message>
    <message>
        <source>Save this file</source>
        <translation>Diese Datei speichern</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Open this file</source>
        <translation>Diese Datei öffnen</translation>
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
        <source>No program could be started to open the file. It was saved as %1.</source>
        <translation>Es konnte kein Programm gestartet werden, das die Datei öffnet. Sie wurde als %1 gespeichert.</translation>
    </message>
</context>
<context>
    <name>BusyDialog</name>
    <message>
        <source>Please wait</source>
        <translation>Bitte warten</translation>
    </message>
</context>
<context>
    <name>ChoosePage</name>
    <message>
        <source>Choose your action...</source>
        <translation>Wählen Sie, was Sie tun möchten...</translation>
    </message>
    <message>
        <source>...by clicking on the apropriate link.</source>
        <translation>...mit einem Klick auf den passenden Link.</translation>
    </message>
    <message>
        <source>If you have never used zorvane before and also don't own a gpg key yet you may possibly want to </source>
        <translation>Wenn Sie zorvane noch nie benutzt haben und auch noch keinen GnuPG-Schlüssel besitzen, möchten Sie vielleicht </translation>
    </message>
    <message>
        <source>create a new keypair</source>
        <translation>ein neues Schlüsselpaar erzeugen</translation>
    </message>
    <message>
        <source>If you are already using GnuPG you may want to </source>
        <translation>Wenn Sie GnuPG schon benutzen, möchten Sie vielleicht </translation>
    </message>
    <message>
        <source>import keys from GnuPG</source>
        <translation>Schlüssel aus GnuPG importieren</translation>
    </message>
    <message>
        <source>If you upgrade from an older version of zorvane you may want to </source>
        <translation>Wenn Sie von einer älteren Version von zorvane umsteigen, möchten Sie vielleicht </translation>
    </message>
    <message>
        <source>import settings and/or keys from zorvane</source>
        <translation>Einstellungen und/oder Schlüssel aus zorvane importieren</translation>
    </message>
</context>
<context>
    <name>ConclusionPage</name>
    <message>
        <source>Ready.</source>
        <translation>Fertig.</translation>
    </message>
    <message>
        <source>Have fun with zorvane!</source>
        <translation>Viel Spaß mit zorvane!</translation>
    </message>
    <message>
        <source>You are ready to use zorvane now.&lt;br&gt;&lt;br&gt;The offline help will get you started with zorvane. It will open in the main window.&lt;br&gt;</source>
        <translation>Sie können zorvane jetzt benutzen.&lt;br&gt;&lt;br&gt;Die Offline-Hilfe erklärt Ihnen die ersten Schritte mit zorvane. Sie öffnet sich im Hauptfenster.&lt;br&gt;</translation>
    </message>
    <message>
        <source>Open offline help.</source>
        <translation>Offline-Hilfe öffnen.</translation>
    </message>
    <message>
        <source>Dont show the wizard again.</source>
        <translation>Den Assistenten nicht mehr anzeigen.</translation>
    </message>
</context>
<context>
    <name>FileEncryptionDialog</name>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>&amp;Decrypt</source>
        <translation>&amp;Entschlüsseln</translation>
    </message>
    <message>
        <source>&amp;Encrypt</source>
        <translation>&amp;Verschlüsseln</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Eingabe</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>ASCII armor (text output)</source>
        <translation>ASCII-Hülle (Textausgabe)</translation>
    </message>
    <message>
        <source>Encrypt File</source>
        <translation>Datei verschlüsseln</translation>
    </message>
    <message>
        <source>Decrypt File</source>
        <translation>Datei entschlüsseln</translation>
    </message>
    <message>
        <source>Encrypt / Decrypt File</source>
        <translation>Datei ver- / entschlüsseln</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>Datei speichern</translation>
    </message>
    <message>
        <source>Couldn't Open file: </source>
        <translation>Datei konnte nicht geöffnet werden: </translation>
    </message>
    <message>
        <source>No Key Selected</source>
        <translation>Kein Schlüssel ausgewählt</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Datei %1 kann nicht geschrieben werden:
%2.</translation>
    </message>
    <message>
        <source>Error encrypting:</source>
        <translation>Fehler beim Verschlüsseln:</translation>
    </message>
    <message>
        <source>File exists! Do you want to overwrite it?</source>
        <translation>Die Datei existiert bereits! Wollen Sie sie überschreiben?</translation>
    </message>
    <message>
        <source>%1 MiB of %2 MiB</source>
        <translation>%1 MiB von %2 MiB</translation>
    </message>
    <message>
        <source>Unsupported algorithm</source>
        <translation>Nicht unterstützter Algorithmus</translation>
    </message>
    <message>
        <source>Error decrypting:</source>
        <translation>Fehler beim Entschlüsseln:</translation>
    </message>
</context>
<context>
    <name>GeneralTab</name>
    <message>
        <source>Remember password until closing zorvane</source>
        <translation>Passwort bis zum Beenden von zorvane merken</translation>
    </message>
    <message>
        <source>Save checked private keys on exit and restore them on next start.</source>
        <translation>Markierte private Schlüssel beim Beenden speichern und beim nächsten Start wieder markieren.</translation>
    </message>
    <message>
        <source>Import files dropped on the keylist without confirmation.</source>
        <translation>Auf die Schlüsselliste gezogene Dateien ohne Nachfrage importieren.</translation>
    </message>
    <message>
        <source>Encrypt files as ASCII armor (text output).</source>
        <translation>Dateien im ASCII-Format verschlüsseln (Textausgabe).</translation>
    </message>
    <message>
        <source>Remember Password</source>
        <translation>Passwort merken</translation>
    </message>
    <message>
        <source>Save Checked Keys</source>
        <translation>Markierte Schlüssel speichern</translation>
    </message>
    <message>
        <source>Confirm drag'n'drop key import</source>
        <translation>Schlüsselimport per Drag'n'Drop bestätigen</translation>
    </message>
    <message>
        <source>File Encryption</source>
        <translation>Dateiverschlüsselung</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
</context>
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
    <message>
        <source>The message is damaged or was changed after it was encrypted. Nothing was decrypted.</source>
        <translation>Die Nachricht ist beschädigt oder wurde nach dem Verschlüsseln verändert. Es wurde nichts entschlüsselt.</translation>
    </message>
    <message>
        <source>The text is not a complete OpenPGP message: it is cut short or damaged. Nothing was decrypted.</source>
        <translation>Der Text ist keine vollständige OpenPGP-Nachricht: Er ist abgeschnitten oder beschädigt. Es wurde nichts entschlüsselt.</translation>
    </message>
</context>
<context>
    <name>ImportFromGnupgPage</name>
    <message>
        <source>Import keys...</source>
        <translation>Schlüssel importieren...</translation>
    </message>
    <message>
        <source>...from existing GnuPG installation</source>
        <translation>...aus einer vorhandenen GnuPG-Installation</translation>
    </message>
    <message>
        <source>You can import keys from a locally installed GnuPG.&lt;br&gt;&lt;br&gt; The location is read from registry in Windows or assumed to be the .gnupg folder in the your home directory in Linux.&lt;br&gt;</source>
        <translation>Sie können Schlüssel aus einem lokal installierten GnuPG importieren.&lt;br&gt;&lt;br&gt; Unter Windows wird der Ort aus der Registry gelesen, unter Linux wird der Ordner .gnupg in Ihrem Home-Verzeichnis angenommen.&lt;br&gt;</translation>
    </message>
    <message>
        <source>Import keys from GnuPG</source>
        <translation>Schlüssel aus GnuPG importieren</translation>
    </message>
    <message>
        <source>Import Error</source>
        <translation>Importfehler</translation>
    </message>
    <message>
        <source>Couldn't locate GnuPG home directory</source>
        <translation>Das GnuPG-Home-Verzeichnis wurde nicht gefunden</translation>
    </message>
</context>
<context>
    <name>ImportFromZorvanePage</name>
    <message>
        <source>Import from...</source>
        <translation>Importieren aus...</translation>
    </message>
    <message>
        <source>...existing zorvane</source>
        <translation>...einem vorhandenen zorvane</translation>
    </message>
    <message>
        <source>You can import keys and/or settings from existing zorvane. &lt;br&gt;&lt;br&gt;Just check what you want to import, click the import button and choose the directory of your other zorvane in the appearing file dialog.</source>
        <translation>Sie können Schlüssel und/oder Einstellungen aus einem vorhandenen zorvane importieren. &lt;br&gt;&lt;br&gt;Kreuzen Sie an, was Sie importieren möchten, klicken Sie auf die Import-Schaltfläche und wählen Sie im erscheinenden Dateidialog den Ordner Ihres anderen zorvane.</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Schlüssel</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <source>Import from zorvane</source>
        <translation>Aus zorvane importieren</translation>
    </message>
    <message>
        <source>Other zorvane directory</source>
        <translation>Ordner des anderen zorvane</translation>
    </message>
    <message>
        <source>Configuration Imported</source>
        <translation>Konfiguration importiert</translation>
    </message>
    <message>
        <source>Imported Configuration from old zorvane.&lt;br&gt;Will now restart to activate the configuration.</source>
        <translation>Die Konfiguration des alten zorvane wurde importiert.&lt;br&gt;zorvane startet jetzt neu, um sie zu übernehmen.</translation>
    </message>
</context>
<context>
    <name>IntroPage</name>
    <message>
        <source>Getting started...</source>
        <translation>Erste Schritte...</translation>
    </message>
    <message>
        <source>... with zorvane</source>
        <translation>... mit zorvane</translation>
    </message>
    <message>
        <source>To use zorvane for decrypting and signing messages, you need a private key. The next page will help you with key generation or import.&lt;br&gt;&lt;br&gt;For more information have a look at the &lt;a href='docu_concepts.html'&gt;concepts&lt;/a&gt; (by clicking the link, the page will open in the main window). &lt;br&gt;</source>
        <translation>Um mit zorvane Nachrichten zu entschlüsseln und zu signieren, brauchen Sie einen privaten Schlüssel. Die nächste Seite hilft Ihnen, einen Schlüssel zu erzeugen oder zu importieren.&lt;br&gt;&lt;br&gt;Mehr dazu finden Sie bei den &lt;a href='docu_concepts.html'&gt;Grundlagen&lt;/a&gt; (ein Klick auf den Link öffnet die Seite im Hauptfenster). &lt;br&gt;</translation>
    </message>
    <message>
        <source>Choose a Language</source>
        <translation>Wählen Sie eine Sprache</translation>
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
    <message>
        <source>Couldn't write %1:
%2</source>
        <translation>%1 konnte nicht geschrieben werden:
%2</translation>
    </message>
    <message>
        <source>dd. MMM. yyyy</source>
        <translation>dd. MMM yyyy</translation>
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
    <message>
        <source>RSA</source>
        <translation>RSA</translation>
    </message>
    <message>
        <source>Curve 25519 (ed25519 / cv25519)</source>
        <translation>Kurve 25519 (ed25519 / cv25519)</translation>
    </message>
    <message>
        <source>Key Type:</source>
        <translation>Schlüsseltyp:</translation>
    </message>
    <message>
        <source>  The password is too long: GnuPG accepts at most %1 bytes.  </source>
        <translation>  Das Passwort ist zu lang: GnuPG nimmt höchstens %1 Bytes an.  </translation>
    </message>
</context>
<context>
    <name>KeyGenPage</name>
    <message>
        <source>Create a keypair...</source>
        <translation>Ein Schlüsselpaar erzeugen...</translation>
    </message>
    <message>
        <source>...for decrypting and signing messages</source>
        <translation>...zum Entschlüsseln und Signieren von Nachrichten</translation>
    </message>
    <message>
        <source>You should create a new keypair.The pair consists of a public and a private key.&lt;br&gt;Other users can use the public key to encrypt messages for you and verify messages signed by you.You can use the private key to decrypt and sign messages.&lt;br&gt;For more information have a look at the offline tutorial (which then is shown in the main window):</source>
        <translation>Sie sollten ein neues Schlüsselpaar erzeugen. Das Paar besteht aus einem öffentlichen und einem privaten Schlüssel.&lt;br&gt;Andere können mit dem öffentlichen Schlüssel Nachrichten für Sie verschlüsseln und von Ihnen signierte Nachrichten prüfen. Mit dem privaten Schlüssel können Sie Nachrichten entschlüsseln und signieren.&lt;br&gt;Mehr dazu finden Sie in der Offline-Anleitung (sie wird dann im Hauptfenster gezeigt):</translation>
    </message>
    <message>
        <source>Offline tutorial</source>
        <translation>Offline-Anleitung</translation>
    </message>
    <message>
        <source>Create New Key</source>
        <translation>Neuen Schlüssel erzeugen</translation>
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
    <message>
        <source>not imported</source>
        <translation>nicht importiert</translation>
    </message>
    <message>
        <source>%1 old PGP 2 key(s) (version 3), which GnuPG no longer accepts</source>
        <translation>%1 alte PGP-2-Schlüssel (Version 3), die GnuPG nicht mehr annimmt</translation>
    </message>
    <message>
        <source>%1 new key(s), skipped because only keys already present were to be updated</source>
        <translation>%1 neue Schlüssel, übersprungen, weil nur schon vorhandene Schlüssel aktualisiert werden sollten</translation>
    </message>
    <message>
        <source>%1 key(s); GnuPG gave no reason</source>
        <translation>%1 Schlüssel; GnuPG nannte keinen Grund</translation>
    </message>
    <message>
        <source>%1 secret key(s); GnuPG gave no reason</source>
        <translation>%1 geheime Schlüssel; GnuPG nannte keinen Grund</translation>
    </message>
    <message>
        <source>%1 key(s) without a valid user id (missing, too large or not self-signed)</source>
        <translation>%1 Schlüssel ohne gültige Benutzerkennung (fehlt, zu groß oder nicht selbst signiert)</translation>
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
    <message>
        <source>Search keys</source>
        <translation>Schlüssel suchen</translation>
    </message>
    <message>
        <source>Importing keys...</source>
        <translation>Schlüssel werden importiert...</translation>
    </message>
    <message>
        <source>Couldn't read %1:</source>
        <translation>%1 konnte nicht gelesen werden:</translation>
    </message>
    <message>
        <source>Import error</source>
        <translation>Importfehler</translation>
    </message>
    <message>
        <source>It is not a regular file.</source>
        <translation>Es ist keine gewöhnliche Datei.</translation>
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
    <message>
        <source>Exporting keys...</source>
        <translation>Schlüssel werden exportiert ...</translation>
    </message>
    <message>
        <source>Deleting keys...</source>
        <translation>Schlüssel werden gelöscht ...</translation>
    </message>
    <message>
        <source>&lt;br/&gt;&lt;b&gt;These keys are key pairs; their private keys are deleted with them:&lt;/b&gt;&lt;br/&gt;</source>
        <translation>&lt;br/&gt;&lt;b&gt;Diese Schlüssel sind Schlüsselpaare; ihre privaten Schlüssel werden mit gelöscht:&lt;/b&gt;&lt;br/&gt;</translation>
    </message>
    <message>
        <source>Messages encrypted to them can no longer be read.&lt;br/&gt;</source>
        <translation>An sie verschlüsselte Nachrichten können danach nicht mehr gelesen werden.&lt;br/&gt;</translation>
    </message>
</context>
<context>
    <name>KeyServerImportDialog</name>
    <message>
        <source>revoked</source>
        <translation>widerrufen</translation>
    </message>
    <message>
        <source>disabled</source>
        <translation>deaktiviert</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>&amp;Import</source>
        <translation>&amp;Importieren</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>Search string:</source>
        <translation>Suchbegriff:</translation>
    </message>
    <message>
        <source>Keyserver:</source>
        <translation>Schlüsselserver:</translation>
    </message>
    <message>
        <source>Import Keys from Keyserver</source>
        <translation>Schlüssel vom Schlüsselserver importieren</translation>
    </message>
    <message>
        <source>UID</source>
        <translation>Benutzerkennung</translation>
    </message>
    <message>
        <source>Creation date</source>
        <translation>Erstellt am</translation>
    </message>
    <message>
        <source>KeyID</source>
        <translation>Schlüssel-ID</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>Kennzeichen</translation>
    </message>
    <message>
        <source>Couldn't contact keyserver!</source>
        <translation>Der Schlüsselserver war nicht erreichbar!</translation>
    </message>
    <message>
        <source>Too many responses from keyserver!</source>
        <translation>Zu viele Antworten vom Schlüsselserver!</translation>
    </message>
    <message>
        <source>No keys found, input may be kexId, retrying search with 0x.</source>
        <translation>Keine Schlüssel gefunden. Die Eingabe ist vielleicht eine Schlüssel-ID, die Suche wird mit 0x wiederholt.</translation>
    </message>
    <message>
        <source>No keys found containing the search string!</source>
        <translation>Keine Schlüssel mit diesem Suchbegriff gefunden!</translation>
    </message>
    <message>
        <source>Insufficiently specific search string!</source>
        <translation>Der Suchbegriff ist nicht genau genug!</translation>
    </message>
    <message>
        <source>%1 keys found. Doubleclick a key to import it.</source>
        <translation>%1 Schlüssel gefunden. Doppelklicken Sie auf einen Schlüssel, um ihn zu importieren.</translation>
    </message>
    <message>
        <source>Error while contacting keyserver!</source>
        <translation>Fehler bei der Verbindung zum Schlüsselserver!</translation>
    </message>
    <message>
        <source>Key imported</source>
        <translation>Schlüssel importiert</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Searching...</source>
        <translation>Suche läuft...</translation>
    </message>
    <message>
        <source>Cancelled.</source>
        <translation>Abgebrochen.</translation>
    </message>
    <message>
        <source>Couldn't contact keyserver! (%1)</source>
        <translation>Der Schlüsselserver war nicht erreichbar! (%1)</translation>
    </message>
    <message>
        <source>timed out</source>
        <translation>Zeitüberschreitung</translation>
    </message>
    <message>
        <source>answer too large</source>
        <translation>Antwort zu groß</translation>
    </message>
    <message>
        <source>The keyserver answered: %1</source>
        <translation>Der Schlüsselserver antwortete: %1</translation>
    </message>
    <message>
        <source>Fetching key...</source>
        <translation>Schlüssel wird abgerufen...</translation>
    </message>
    <message>
        <source>Error while contacting keyserver! (%1)</source>
        <translation>Fehler bei der Verbindung zum Schlüsselserver! (%1)</translation>
    </message>
    <message>
        <source>The key is already in the keyring.</source>
        <translation>Der Schlüssel ist bereits im Schlüsselbund.</translation>
    </message>
    <message>
        <source>The keyserver's answer held no matching key.</source>
        <translation>Die Antwort des Schlüsselservers enthielt keinen passenden Schlüssel.</translation>
    </message>
    <message>
        <source>dd. MMM. yyyy</source>
        <translation>dd. MMM yyyy</translation>
    </message>
</context>
<context>
    <name>KeyserverTab</name>
    <message>
        <source>Default Keyserver for import:</source>
        <translation>Standard-Schlüsselserver für den Import:</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>Open a new file</source>
        <translation>Eine neue Datei öffnen</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>Open an existing file</source>
        <translation>Eine vorhandene Datei öffnen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save the current File</source>
        <translation>Die aktuelle Datei speichern</translation>
    </message>
    <message>
        <source>Save &amp;As</source>
        <translation>Speichern &amp;unter</translation>
    </message>
    <message>
        <source>Save the current File as...</source>
        <translation>Die aktuelle Datei speichern unter...</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>Print Document</source>
        <translation>Dokument drucken</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>Close file</source>
        <translation>Datei schließen</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Quit Program</source>
        <translation>Programm beenden</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>Undo Last Edit Action</source>
        <translation>Letzte Änderung rückgängig machen</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>Redo Last Edit Action</source>
        <translation>Letzte Änderung wiederherstellen</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>Paste Text From Clipboard</source>
        <translation>Text aus der Zwischenablage einfügen</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>Cut the current selection's contents to the clipboard</source>
        <translation>Die Auswahl ausschneiden und in die Zwischenablage legen</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Copy the current selection's contents to the clipboard</source>
        <translation>Die Auswahl in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>&amp;Quote</source>
        <translation>&amp;Zitieren</translation>
    </message>
    <message>
        <source>Quote whole text</source>
        <translation>Den ganzen Text zitieren</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Alles &amp;markieren</translation>
    </message>
    <message>
        <source>Select the whole text</source>
        <translation>Den ganzen Text markieren</translation>
    </message>
    <message>
        <source>Remove &amp;spacing</source>
        <translation>Leerze&amp;ilen entfernen</translation>
    </message>
    <message>
        <source>Remove double linebreaks, e.g. in pasted text from webmailer</source>
        <translation>Doppelte Zeilenumbrüche entfernen, z. B. in eingefügtem Text aus einem Webmailer</translation>
    </message>
    <message>
        <source>Se&amp;ttings</source>
        <translation>Ein&amp;stellungen</translation>
    </message>
    <message>
        <source>Open settings dialog</source>
        <translation>Einstellungen öffnen</translation>
    </message>
    <message>
        <source>&amp;Encrypt</source>
        <translation>&amp;Verschlüsseln</translation>
    </message>
    <message>
        <source>Encrypt Message</source>
        <translation>Nachricht verschlüsseln</translation>
    </message>
    <message>
        <source>&amp;Decrypt</source>
        <translation>&amp;Entschlüsseln</translation>
    </message>
    <message>
        <source>Decrypt Message</source>
        <translation>Nachricht entschlüsseln</translation>
    </message>
    <message>
        <source>&amp;Encrypt File</source>
        <translation>Datei ve&amp;rschlüsseln</translation>
    </message>
    <message>
        <source>Encrypt File</source>
        <translation>Datei verschlüsseln</translation>
    </message>
    <message>
        <source>&amp;Decrypt File</source>
        <translation>Datei en&amp;tschlüsseln</translation>
    </message>
    <message>
        <source>Decrypt File</source>
        <translation>Datei entschlüsseln</translation>
    </message>
    <message>
        <source>&amp;Sign</source>
        <translation>&amp;Signieren</translation>
    </message>
    <message>
        <source>Sign Message</source>
        <translation>Nachricht signieren</translation>
    </message>
    <message>
        <source>&amp;Verify</source>
        <translation>Ü&amp;berprüfen</translation>
    </message>
    <message>
        <source>Verify Message</source>
        <translation>Nachricht überprüfen</translation>
    </message>
    <message>
        <source>&amp;Editor</source>
        <translation>&amp;Editor</translation>
    </message>
    <message>
        <source>Import New Key From Editor</source>
        <translation>Neuen Schlüssel aus dem Editor importieren</translation>
    </message>
    <message>
        <source>Manage &amp;keys</source>
        <translation>&amp;Schlüssel verwalten</translation>
    </message>
    <message>
        <source>Open Keymanagement</source>
        <translation>Schlüsselverwaltung öffnen</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>Show the application's About box</source>
        <translation>Informationen über das Programm anzeigen</translation>
    </message>
    <message>
        <source>Integrated Help</source>
        <translation>Integrierte Hilfe</translation>
    </message>
    <message>
        <source>Open integrated Help</source>
        <translation>Integrierte Hilfe öffnen</translation>
    </message>
    <message>
        <source>Online &amp;Tutorials</source>
        <translation>Online-&amp;Tutorials</translation>
    </message>
    <message>
        <source>Open Online Tutorials</source>
        <translation>Online-Tutorials öffnen</translation>
    </message>
    <message>
        <source>Translate zorvane</source>
        <translation>zorvane übersetzen</translation>
    </message>
    <message>
        <source>Translate zorvane yourself</source>
        <translation>zorvane selbst übersetzen</translation>
    </message>
    <message>
        <source>Open &amp;Wizard</source>
        <translation>&amp;Assistent öffnen</translation>
    </message>
    <message>
        <source>Open the wizard</source>
        <translation>Den Assistenten öffnen</translation>
    </message>
    <message>
        <source>Append Selected Key(s) To Text</source>
        <translation>Ausgewählte Schlüssel an den Text anhängen</translation>
    </message>
    <message>
        <source>Append The Selected Keys To Text in Editor</source>
        <translation>Die ausgewählten Schlüssel an den Text im Editor anhängen</translation>
    </message>
    <message>
        <source>Copy EMail-address</source>
        <translation>E-Mail-Adresse kopieren</translation>
    </message>
    <message>
        <source>Copy selected EMailaddress to clipboard</source>
        <translation>Die E-Mail-Adresse des ausgewählten Schlüssels in die Zwischenablage kopieren</translation>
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
        <source>Remove PGP Header</source>
        <translation>PGP-Kopfzeilen entfernen</translation>
    </message>
    <message>
        <source>Add PGP Header</source>
        <translation>PGP-Kopfzeilen hinzufügen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Crypt</source>
        <translation>&amp;Krypto</translation>
    </message>
    <message>
        <source>&amp;Keys</source>
        <translation>&amp;Schlüssel</translation>
    </message>
    <message>
        <source>&amp;Import Key From...</source>
        <translation>Schlüssel &amp;importieren aus...</translation>
    </message>
    <message>
        <source>&amp;Steganography</source>
        <translation>S&amp;teganografie</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Encrypt or decrypt File</source>
        <translation>Datei ver- oder entschlüsseln</translation>
    </message>
    <message>
        <source>File..</source>
        <translation>Datei..</translation>
    </message>
    <message>
        <source>Crypt</source>
        <translation>Krypto</translation>
    </message>
    <message>
        <source>Import key from...</source>
        <translation>Schlüssel importieren aus...</translation>
    </message>
    <message>
        <source>Import key</source>
        <translation>Schlüssel importieren</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Schlüssel</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Special edit</source>
        <translation>Spezielles Bearbeiten</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Encrypt for:</source>
        <translation>Verschlüsseln für:</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über zorvane</translation>
    </message>
    <message>
        <source>&lt;center&gt;This application allows simple encryption &lt;br&gt;and decryption of text messages or files.&lt;br&gt;It's licensed under the GPL v3&lt;br&gt;&lt;br&gt;&lt;b&gt;Developers:&lt;/b&gt;&lt;br&gt;the zorvane developers&lt;br&gt;&lt;br&gt;If you have any questions and/or suggestions, contact us at&lt;br&gt;&lt;a href="https://zorvane.github.io/contact.html"&gt;zorvane.github.io/contact.html&lt;/a&gt;&lt;br&gt;&lt;br&gt;or send a mail to our mailing list at&lt;br&gt;&lt;a href="mailto:zorvane@googlegroups.com"&gt;zorvane@googlegroups.com&lt;/a&gt;.</source>
        <translation>&lt;center&gt;Dieses Programm verschlüsselt und entschlüsselt &lt;br&gt;auf einfache Weise Textnachrichten und Dateien.&lt;br&gt;Es steht unter der GPL v3&lt;br&gt;&lt;br&gt;&lt;b&gt;Entwickler:&lt;/b&gt;&lt;br&gt;die zorvane-Entwickler&lt;br&gt;&lt;br&gt;Fragen und Anregungen richten Sie bitte an&lt;br&gt;&lt;a href="https://zorvane.github.io/contact.html"&gt;zorvane.github.io/contact.html&lt;/a&gt;&lt;br&gt;&lt;br&gt;oder schreiben Sie an unsere Mailingliste&lt;br&gt;&lt;a href="mailto:zorvane@googlegroups.com"&gt;zorvane@googlegroups.com&lt;/a&gt;.</translation>
    </message>
    <message>
        <source>&lt;br&gt;&lt;br&gt; Built with Qt </source>
        <translation>&lt;br&gt;&lt;br&gt; Erstellt mit Qt </translation>
    </message>
    <message>
        <source> and GPGME </source>
        <translation> und GPGME </translation>
    </message>
    <message>
        <source>There is one unencrypted file in attachment folder</source>
        <translation>Im Anhangsordner liegt eine unverschlüsselte Datei</translation>
    </message>
    <message>
        <source>There are </source>
        <translation>Im Anhangsordner liegen </translation>
    </message>
    <message>
        <source> unencrypted files in attachment folder</source>
        <translation> unverschlüsselte Dateien</translation>
    </message>
    <message>
        <source>Attached files:</source>
        <translation>Angehängte Dateien:</translation>
    </message>
    <message>
        <source>Encrypt for: (%1 checked)</source>
        <translation>Verschlüsseln für: (%1 ausgewählt)</translation>
    </message>
    <message>
        <source>Encrypting...</source>
        <translation>Verschlüsseln ...</translation>
    </message>
    <message>
        <source>Exporting keys...</source>
        <translation>Schlüssel werden exportiert ...</translation>
    </message>
    <message>
        <source>&amp;File Encryption</source>
        <translation>&amp;Dateiverschlüsselung</translation>
    </message>
    <message>
        <source>Encrypt/Decrypt File</source>
        <translation>Datei ver-/entschlüsseln</translation>
    </message>
    <message>
        <source>Encrypted for 1 key</source>
        <translation>Für 1 Schlüssel verschlüsselt</translation>
    </message>
    <message>
        <source>Encrypted for %1 keys</source>
        <translation>Für %1 Schlüssel verschlüsselt</translation>
    </message>
    <message>
        <source>Signed by 1 key</source>
        <translation>Mit 1 Schlüssel signiert</translation>
    </message>
    <message>
        <source>Signed by %1 keys</source>
        <translation>Mit %1 Schlüsseln signiert</translation>
    </message>
    <message>
        <source>Decrypted</source>
        <translation>Entschlüsselt</translation>
    </message>
    <message>
        <source>Decrypted data is not text</source>
        <translation>Entschlüsselte Daten sind kein Text</translation>
    </message>
    <message>
        <source>The decrypted message holds binary data, which the editor cannot show. Save it to a file?</source>
        <translation>Die entschlüsselte Nachricht enthält Binärdaten, die der Editor nicht anzeigen kann. In einer Datei speichern?</translation>
    </message>
    <message>
        <source>Save decrypted data</source>
        <translation>Entschlüsselte Daten speichern</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Datei %1 kann nicht geschrieben werden:
%2.</translation>
    </message>
</context>
<context>
    <name>MimeTab</name>
    <message>
        <source>Try to split attachments from PGP-MIME ecrypted messages.</source>
        <translation>Anhänge von PGP/MIME-verschlüsselten Nachrichten abtrennen.</translation>
    </message>
    <message>
        <source>Enable opening with external applications.</source>
        <translation>Öffnen mit externen Anwendungen erlauben.</translation>
    </message>
    <message>
        <source>Try to recognize quoted printable.</source>
        <translation>Quoted-Printable erkennen.</translation>
    </message>
    <message>
        <source>Open attachments with default application for the filetype.&lt;br&gt; There are at least two possible problems with this behaviour:&lt;ol&gt;&lt;li&gt;File needs to be saved unencrypted to attachments folder.&lt;br&gt; Its your job to clean this folder.&lt;/li&gt;&lt;li&gt;The external application may have its own temp files.&lt;/li&gt;&lt;/ol&gt;</source>
        <translation>Anhänge mit der Standardanwendung für den Dateityp öffnen.&lt;br&gt; Dabei gibt es mindestens zwei mögliche Probleme:&lt;ol&gt;&lt;li&gt;Die Datei muss unverschlüsselt im Anhangsordner gespeichert werden.&lt;br&gt; Diesen Ordner aufzuräumen ist Ihre Aufgabe.&lt;/li&gt;&lt;li&gt;Die externe Anwendung kann eigene temporäre Dateien anlegen.&lt;/li&gt;&lt;/ol&gt;</translation>
    </message>
    <message>
        <source>Parse PGP/MIME (Experimental)</source>
        <translation>PGP/MIME auswerten (experimentell)</translation>
    </message>
    <message>
        <source>Open with external application (Experimental)</source>
        <translation>Mit externer Anwendung öffnen (experimentell)</translation>
    </message>
    <message>
        <source>Decode quoted printable</source>
        <translation>Quoted-Printable dekodieren</translation>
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
    <name>SettingsDialog</name>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Erscheinungsbild</translation>
    </message>
    <message>
        <source>PGP/Mime</source>
        <translation>PGP/MIME</translation>
    </message>
    <message>
        <source>Keyserver</source>
        <translation>Schlüsselserver</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Erweitert</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>System Default</source>
        <translation>Systemstandard</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>zorvane keeps its keys and settings in the folder it runs from. Copy the whole program folder to a place you own (for example your home folder) and start it there.</source>
        <translation>zorvane bewahrt seine Schlüssel und Einstellungen in dem Ordner auf, aus dem es gestartet wird. Kopieren Sie den ganzen Programmordner an einen Ort, der Ihnen gehört (zum Beispiel Ihren persönlichen Ordner), und starten Sie es dort.</translation>
    </message>
    <message>
        <source>zorvane cannot write to its folder
%1.</source>
        <translation>zorvane kann nicht in seinen Ordner schreiben:
%1.</translation>
    </message>
    <message>
        <source>zorvane cannot write to its key folder
%1.</source>
        <translation>zorvane kann nicht in seinen Schlüsselordner schreiben:
%1.</translation>
    </message>
    <message>
        <source>zorvane</source>
        <translation>zorvane</translation>
    </message>
    <message>
        <source>zorvane is already running from this folder.</source>
        <translation>zorvane läuft bereits aus diesem Ordner.</translation>
    </message>
    <message>
        <source>%1 has been opened in its window.</source>
        <translation>%1 wurde in seinem Fenster geöffnet.</translation>
    </message>
    <message>
        <source>Open the file from its window.</source>
        <translation>Öffnen Sie die Datei in seinem Fenster.</translation>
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
    <message>
        <source>%1 is not a text file, so the editor does not open it.
"Encrypt File" encrypts and decrypts files of any kind.</source>
        <translation>%1 ist keine Textdatei, daher öffnet der Editor sie nicht.
„Datei verschlüsseln“ ver- und entschlüsselt Dateien jeder Art.</translation>
    </message>
</context>
<context>
    <name>VerifyDetailsDialog</name>
    <message>
        <source>Signaturedetails</source>
        <translation>Signaturdetails</translation>
    </message>
    <message>
        <source>Error Validating signature</source>
        <translation>Fehler beim Überprüfen der Signatur</translation>
    </message>
    <message>
        <source>Text was partially signed on
 %1 by:
</source>
        <translation>Der Text wurde teilweise am
 %1 signiert von:
</translation>
    </message>
    <message>
        <source>Text was completely signed on
 %1 by:
</source>
        <translation>Der Text wurde vollständig am
 %1 signiert von:
</translation>
    </message>
</context>
<context>
    <name>VerifyKeyDetailBox</name>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>EMail:</source>
        <translation>E-Mail:</translation>
    </message>
    <message>
        <source>Fingerprint:</source>
        <translation>Fingerabdruck:</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Key not present with id 0x</source>
        <translation>Kein Schlüssel vorhanden mit der ID 0x</translation>
    </message>
    <message>
        <source>Key not present in keylist</source>
        <translation>Schlüssel nicht in der Schlüsselliste</translation>
    </message>
    <message>
        <source>Import from keyserver</source>
        <translation>Vom Schlüsselserver importieren</translation>
    </message>
    <message>
        <source>Error for key with id 0x</source>
        <translation>Fehler beim Schlüssel mit der ID 0x</translation>
    </message>
</context>
<context>
    <name>VerifyNotification</name>
    <message>
        <source>Show detailed verify information</source>
        <translation>Ausführliche Prüfergebnisse anzeigen</translation>
    </message>
    <message>
        <source>Import missing key from Keyserver</source>
        <translation>Fehlenden Schlüssel vom Schlüsselserver importieren</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Key not present with id 0x</source>
        <translation>Kein Schlüssel vorhanden mit der ID 0x</translation>
    </message>
    <message>
        <source>Error for key with fingerprint </source>
        <translation>Fehler beim Schlüssel mit dem Fingerabdruck </translation>
    </message>
    <message>
        <source>Error validating signature by: </source>
        <translation>Fehler beim Überprüfen der Signatur von: </translation>
    </message>
    <message>
        <source>Text was completely signed by: </source>
        <translation>Der Text wurde vollständig signiert von: </translation>
    </message>
    <message>
        <source>Text was partially signed by: </source>
        <translation>Der Text wurde teilweise signiert von: </translation>
    </message>
</context>
<context>
    <name>Wizard</name>
    <message>
        <source>password question cancelled</source>
        <translation>Passwortabfrage abgebrochen</translation>
    </message>
    <message>
        <source>wrong password</source>
        <translation>falsches Passwort</translation>
    </message>
    <message>
        <source>First Start Wizard</source>
        <translation>Assistent für den ersten Start</translation>
    </message>
    <message>
        <source>Import Error</source>
        <translation>Importfehler</translation>
    </message>
    <message>
        <source>Couldn't locate any keyring file in %1</source>
        <translation>In %1 wurde keine Schlüsselbunddatei gefunden</translation>
    </message>
    <message>
        <source>Couldn't open private keyringfile: %1</source>
        <translation>Die private Schlüsselbunddatei konnte nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>Couldn't open public keyringfile: %1</source>
        <translation>Die öffentliche Schlüsselbunddatei konnte nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>Secret keys skipped</source>
        <translation>Geheime Schlüssel übersprungen</translation>
    </message>
    <message>
        <source>The secret keys of these key pairs are not imported; their public keys and the other keys are:</source>
        <translation>Die geheimen Schlüssel dieser Schlüsselpaare werden nicht importiert, ihre öffentlichen Schlüssel und alle anderen Schlüssel schon:</translation>
    </message>
</context>
</TS>
