-- Serial counters behind PGetSerial: one row per group, created on first use.
CREATE TABLE TSysSerial (
  SerialGroup VARCHAR(100) NOT NULL PRIMARY KEY,
  SerialValue {{BIGINT}} NOT NULL
);
