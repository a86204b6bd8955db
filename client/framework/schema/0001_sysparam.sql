-- System parameters; company data under ParamType 'CO'.
CREATE TABLE TSysParam (
  ParamType VARCHAR(50) NOT NULL,
  ParamName VARCHAR(50) NOT NULL,
  ParamDesc VARCHAR(50),
  ParamValue VARCHAR(50),
  ParamOrder INTEGER,
  PRIMARY KEY (ParamType, ParamName)
);
CREATE UNIQUE INDEX IX_TSysParam_Order ON TSysParam (ParamType, ParamOrder);
