-- Schema KOVAL_FIS: the companies (units) of the group and the accounting check's
-- inconsistency list.

CREATE TABLE koval_fis.empresa (
    codigo_empresa integer PRIMARY KEY,
    razao_social   varchar(100) NOT NULL,
    nome_fantasia  varchar(60),
    cgc            varchar(18),
    inscricao_estadual varchar(20),
    cidade         varchar(100),
    uf             varchar(2),
    logotipo       bytea
);

-- Inconsistencies found by the online accounting (a trigger of the fiscal programs writes them
-- into the pending list, for the session user, and then fails with a text holding CTB_ONLINE).
CREATE TABLE koval_fis.inconsistencia_contabil_pendente (
    id_pendente    bigserial PRIMARY KEY,
    usuario        varchar(60) NOT NULL DEFAULT SESSION_USER,
    codigo_empresa integer,
    data           timestamp(0),
    chave          varchar(100),
    especie        varchar(30),
    documento      varchar(60),
    descricao_erro text
);
CREATE INDEX inconsistencia_pendente_usuario ON koval_fis.inconsistencia_contabil_pendente (usuario);

-- What the error window lists; filled by grava_inconsistencia, cleared by the caller.
CREATE TABLE koval_fis.inconsistencia_contabilizacao (
    codigo_empresa integer,
    data           timestamp(0),
    chave          varchar(100),
    especie        varchar(30),
    documento      varchar(60),
    descricao_erro text,
    usuario        varchar(60) NOT NULL DEFAULT SESSION_USER
);

-- PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA: copies the session user's pending
-- inconsistencies of the current company (all companies when none is set) into the list.
CREATE FUNCTION koval_fis.pkg_inconsistencia_contabil__grava_inconsistencia() RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    empresa numeric := koval.pkg_koval__get_empresa();
BEGIN
    INSERT INTO koval_fis.inconsistencia_contabilizacao
           (codigo_empresa, data, chave, especie, documento, descricao_erro, usuario)
    SELECT p.codigo_empresa, p.data, p.chave, p.especie, p.documento, p.descricao_erro, p.usuario
      FROM koval_fis.inconsistencia_contabil_pendente p
     WHERE p.usuario = SESSION_USER
       AND (empresa IS NULL OR p.codigo_empresa = empresa)
     ORDER BY p.id_pendente;
END
$$;

-- PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA: forgets the session user's pending
-- inconsistencies (the caller then deletes the listed ones).
CREATE FUNCTION koval_fis.pkg_inconsistencia_contabil__zera_inconsistencia() RETURNS void
LANGUAGE sql VOLATILE
AS $$ DELETE FROM koval_fis.inconsistencia_contabil_pendente WHERE usuario = SESSION_USER $$;
