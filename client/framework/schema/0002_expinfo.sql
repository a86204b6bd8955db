-- Screen texts exported for translators.
CREATE TABLE TExpInfo (
  FmName VARCHAR(100) NOT NULL,
  ComponentName VARCHAR(100) NOT NULL,
  ComponentType VARCHAR(2),
  LangC VARCHAR(255),
  LangH VARCHAR(255)
);
CREATE INDEX IX_TExpInfo_Fm ON TExpInfo (FmName);
