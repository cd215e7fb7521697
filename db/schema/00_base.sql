-- Extension and schemas of the KOVAL database. orafce 4.1 puts its Oracle look-alikes (NVL,
-- DECODE, DUAL, the date type) in schema "oracle"; sessions and these scripts search it first.
-- Beware: with that path an unqualified "date" is oracle.date (a timestamp), so date-only
-- columns are written pg_catalog.date below.
CREATE EXTENSION IF NOT EXISTS orafce;

SET search_path = oracle, pg_catalog, public;
SET client_min_messages = warning;

CREATE SCHEMA koval;
CREATE SCHEMA koval_pec;
CREATE SCHEMA koval_fin;
CREATE SCHEMA koval_fis;
CREATE SCHEMA koval_ven;
CREATE SCHEMA koval_mat;
CREATE SCHEMA koval_rh;
