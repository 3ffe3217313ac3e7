-- SCANDATA.DAT of format version 2 (keys over the text columns, NOCASE), made by the
-- program before the sort columns: an import of five entries and a sixth with a control byte
-- added by the sqlite3 shell, which dumped it.
PRAGMA foreign_keys=OFF;
BEGIN TRANSACTION;
CREATE TABLE records(recno INTEGER PRIMARY KEY, "NAME" TEXT COLLATE NOCASE NOT NULL, "SERVABVR" TEXT COLLATE NOCASE NOT NULL, "FREQ" INTEGER NOT NULL, "CITY" TEXT COLLATE NOCASE NOT NULL, "COUNTY" TEXT COLLATE NOCASE NOT NULL, "STATE" TEXT COLLATE NOCASE NOT NULL, "MONITOR" TEXT COLLATE NOCASE NOT NULL, "DATE" TEXT COLLATE NOCASE NOT NULL, "BANK" INTEGER NOT NULL, "CHANNEL" INTEGER NOT NULL, "USER1" TEXT COLLATE NOCASE NOT NULL, "USER2" TEXT COLLATE NOCASE NOT NULL, _memo TEXT NOT NULL);
INSERT INTO records VALUES(1,'Z£ Pound','FIRE',1542800,'Troy','Rensselaer','NY','X','07/04/91',1,2,'','','pound');
INSERT INTO records VALUES(2,'Zé Acute','POL',4608750,'albany','Albany','ny','','',1,1,'u1','u2','acute');
INSERT INTO records VALUES(3,'[Club]','HAM',1465200,'Troy','Rensselaer','NY','','',0,0,'','','bracket');
INSERT INTO records VALUES(4,'Ab x','FIRE',1542800,'Española','Rio Arriba','NM','','',2,1,'','','blank');
INSERT INTO records VALUES(5,'zulu','',-50000,'','','','','',0,0,'','','');
INSERT INTO records VALUES(6,'Ab' || char(1) || 'x','FIRE',1542800,'Española','Rio Arriba','NM','','',3,1,'','','control');
CREATE TABLE free(recno INTEGER PRIMARY KEY);
CREATE TABLE meta(k TEXT PRIMARY KEY, v);
INSERT INTO meta VALUES('clean',1);
INSERT INTO meta VALUES('count',6);
INSERT INTO meta VALUES('layout','SCANDATA;113;NAME:0:0:30,SERVABVR:0:30:5,FREQ:2:35:5,CITY:0:40:20,COUNTY:0:60:20,STATE:0:80:2,MONITOR:0:82:1,DATE:0:83:8,BANK:1:91:1,CHANNEL:1:92:1,USER1:0:93:10,USER2:0:103:10,;BY_NAME:D:0.,BY_FREQ:D:2.0.,BY_STATE:D:5.4.3.0.,BY_BANK:D:8.9.,BY_SERVICE:D:1.0.,;memo:120');
INSERT INTO meta VALUES('mark','SKELMAR');
INSERT INTO meta VALUES('format',2);
INSERT INTO meta VALUES('note service codes due','FIRE');
CREATE VIEW "frequencies" AS SELECT recno, "NAME" AS "name", "SERVABVR" AS "servabvr", printf('%s%d.%04d', CASE WHEN "FREQ" < 0 THEN '-' ELSE '' END, abs("FREQ") / 10000, abs("FREQ") % 10000) AS "freq", "CITY" AS "city", "COUNTY" AS "county", "STATE" AS "state", "MONITOR" AS "monitor", "DATE" AS "date", "BANK" AS "bank", "CHANNEL" AS "channel", "USER1" AS "user1", "USER2" AS "user2", _memo AS remarks FROM records;
CREATE INDEX "BY_NAME" ON records("NAME") WHERE ("NAME" <> '');
CREATE INDEX "BY_FREQ" ON records("FREQ", "NAME") WHERE ("FREQ" <> 0 OR "NAME" <> '');
CREATE INDEX "BY_STATE" ON records("STATE", "COUNTY", "CITY", "NAME") WHERE ("STATE" <> '' OR "COUNTY" <> '' OR "CITY" <> '' OR "NAME" <> '');
CREATE INDEX "BY_BANK" ON records("BANK", "CHANNEL") WHERE ("BANK" <> 0 OR "CHANNEL" <> 0);
CREATE INDEX "BY_SERVICE" ON records("SERVABVR", "NAME") WHERE ("SERVABVR" <> '' OR "NAME" <> '');
COMMIT;
