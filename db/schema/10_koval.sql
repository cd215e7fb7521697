-- Schema KOVAL: configuration, session hand-over, permissions, error messages and the shared
-- package functions. A package PKG.FUNC of the host database is the function pkg__func here.

CREATE TABLE koval.config_koval (
    id_config                  integer PRIMARY KEY DEFAULT 1 CHECK (id_config = 1),
    codigo_pais_empresa        integer NOT NULL DEFAULT 55,
    utiliza_webservice_cep     integer NOT NULL DEFAULT 0 CHECK (utiliza_webservice_cep IN (0, 1)),
    nomenclatura_insc_produtor varchar(60),
    mascara_cnpj               varchar(60),
    mascara_cpf                varchar(60),
    validar_cnpj_cpf           integer NOT NULL DEFAULT 1 CHECK (validar_cnpj_cpf IN (0, 1))
);
COMMENT ON TABLE koval.config_koval IS 'System configuration: exactly one row';
INSERT INTO koval.config_koval (id_config, mascara_cnpj, mascara_cpf)
VALUES (1, '99.999.999/9999-99;1;_', '999.999.999-99;1;_');

-- The host writes its connection parameters here ("*BDE*" + name) right before handing its
-- connection to a module, which reads and deletes them on the same session. Each session sees
-- only its own rows (as with a session-private table), so one user's module can neither read
-- nor delete the parameters another user's host just wrote.
CREATE TABLE koval.koval_session (
    name    varchar(100) NOT NULL,
    c_value varchar(4000),
    n_value numeric,
    sessao  integer NOT NULL DEFAULT pg_backend_pid()
);
CREATE INDEX koval_session_name ON koval.koval_session (sessao, name);
ALTER TABLE koval.koval_session ENABLE ROW LEVEL SECURITY;
CREATE POLICY koval_session_own ON koval.koval_session
    USING (sessao = pg_backend_pid()) WITH CHECK (sessao = pg_backend_pid());

-- What each database user may do in the registers (1 = forbidden). No row: everything allowed.
CREATE TABLE koval.permissao_usuario (
    username  varchar(60) PRIMARY KEY,
    no_insert integer NOT NULL DEFAULT 0 CHECK (no_insert IN (0, 1)),
    no_update integer NOT NULL DEFAULT 0 CHECK (no_update IN (0, 1)),
    no_delete integer NOT NULL DEFAULT 0 CHECK (no_delete IN (0, 1))
);

-- Work lists of keys handed between programs: rows (chave, numero) = key `numero` in list `chave`.
CREATE TABLE koval.clausula_in (
    chave  integer NOT NULL,
    numero numeric NOT NULL
);
CREATE INDEX clausula_in_chave ON koval.clausula_in (chave, numero);

-- Raw error text -> user message. `padrao` is a case-insensitive regular expression; the
-- first match in `ordem` wins. In `mensagem`, \1..\9 insert the captured groups as they are
-- and \U1..\U9 in upper case.
CREATE TABLE koval.mensagem_erro (
    id        integer PRIMARY KEY,
    ordem     integer NOT NULL,
    padrao    text NOT NULL,
    mensagem  text NOT NULL,
    descricao varchar(200)
);

INSERT INTO koval.mensagem_erro (id, ordem, padrao, mensagem, descricao) VALUES
(1, 10, 'duplicate key value violates unique constraint',
    'Registro já cadastrado! Já existe um registro com estes dados.', 'unique (PostgreSQL)'),
(2, 11, 'ORA-00001',
    'Registro já cadastrado! Já existe um registro com estes dados.', 'unique (Oracle)'),
(3, 20, 'update or delete on table "[^"]+" violates foreign key constraint',
    'Registro possui dependências e não pode ser excluído ou alterado.', 'referenced row (PostgreSQL)'),
(4, 21, 'ORA-02292',
    'Registro possui dependências e não pode ser excluído ou alterado.', 'referenced row (Oracle)'),
(5, 30, 'insert or update on table "[^"]+" violates foreign key constraint',
    'Registro relacionado não encontrado! Verifique os códigos informados.', 'missing parent (PostgreSQL)'),
(6, 31, 'ORA-02291',
    'Registro relacionado não encontrado! Verifique os códigos informados.', 'missing parent (Oracle)'),
(7, 40, 'null value in column "([^"]+)"[^\n]*violates not-null constraint',
    'O campo \U1 é obrigatório e não foi informado.', 'not null (PostgreSQL)'),
(8, 41, 'ORA-01400:[^(]*\((?:"[^"]*"\.)*"([^"]+)"\)',
    'O campo \U1 é obrigatório e não foi informado.', 'not null on insert (Oracle)'),
(9, 42, 'ORA-01407:[^(]*\((?:"[^"]*"\.)*"([^"]+)"\)',
    'O campo \U1 é obrigatório e não foi informado.', 'not null on update (Oracle)'),
(10, 50, 'violates check constraint "([^"]+)"',
    'Valor inválido! O registro não atende à regra \U1.', 'check (PostgreSQL)'),
(11, 51, 'ORA-02290:[^(]*\(([^)]+)\)',
    'Valor inválido! O registro não atende à regra \U1.', 'check (Oracle)'),
(12, 60, 'value too long for type character varying\((\d+)\)',
    'Texto maior que o permitido! O campo aceita no máximo \1 caracteres.', 'too long (PostgreSQL)'),
(13, 61, 'ORA-12899:[^"]*(?:"[^"]*"\.)*"([^"]+)"[^)]*maximum: (\d+)',
    'Texto maior que o permitido! O campo \U1 aceita no máximo \2 caracteres.', 'too long (Oracle)'),
(14, 70, 'numeric field overflow|ORA-01438',
    'Valor numérico maior que o permitido para o campo.', 'numeric overflow'),
(15, 80, 'permission denied|ORA-01031',
    'Usuário sem permissão para realizar esta operação.', 'privileges'),
(16, 90, 'could not obtain lock|deadlock detected|lock timeout|ORA-00054|ORA-00060',
    'Registro em uso por outro usuário. Tente novamente em instantes.', 'locks'),
(17, 100, 'invalid input syntax for type (?:numeric|integer|bigint|smallint|double precision)|ORA-01722',
    'Número inválido!', 'invalid number'),
(18, 101, 'invalid input syntax for type (?:date|timestamp)|date/time field value out of range|ORA-01843|ORA-01847|ORA-01858',
    'Data inválida!', 'invalid date'),
(19, 110, 'server closed the connection|no connection to the server|terminating connection|ORA-03113|ORA-03114',
    'Conexão com o banco de dados perdida! Feche o sistema e conecte novamente.', 'lost connection'),
(20, 200, 'ORA-20[0-9]{3}: ([^\n]*)',
    '\1', 'application error raised by a procedure (Oracle)');

-- Current company of the session. Kept in a custom setting, so a rollback of the transaction
-- that set it also undoes it (as any package state restored on a rolled-back transaction).
CREATE FUNCTION koval.pkg_koval__set_empresa(p_empresa numeric) RETURNS void
LANGUAGE sql VOLATILE
AS $$ SELECT pg_catalog.set_config('koval.empresa', COALESCE(p_empresa::text, ''), false) $$;

-- Plain SQL so that it inlines into the statements that read it once per row.
CREATE FUNCTION koval.pkg_koval__get_empresa() RETURNS numeric
LANGUAGE sql STABLE
AS $$ SELECT NULLIF(pg_catalog.current_setting('koval.empresa', true), '')::numeric $$;

CREATE FUNCTION koval.pkg_koval__get_no_insert() RETURNS integer
LANGUAGE sql STABLE
AS $$ SELECT COALESCE((SELECT p.no_insert FROM koval.permissao_usuario p
                        WHERE p.username = SESSION_USER), 0) $$;

CREATE FUNCTION koval.pkg_koval__get_no_update() RETURNS integer
LANGUAGE sql STABLE
AS $$ SELECT COALESCE((SELECT p.no_update FROM koval.permissao_usuario p
                        WHERE p.username = SESSION_USER), 0) $$;

CREATE FUNCTION koval.pkg_koval__get_no_delete() RETURNS integer
LANGUAGE sql STABLE
AS $$ SELECT COALESCE((SELECT p.no_delete FROM koval.permissao_usuario p
                        WHERE p.username = SESSION_USER), 0) $$;

-- Brazilian date order for typed dates; output stays ISO, which the client drivers read.
CREATE FUNCTION koval.set_nls_parameters() RETURNS void
LANGUAGE sql VOLATILE
AS $$ SELECT pg_catalog.set_config('DateStyle', 'ISO, DMY', false) $$;

-- Digits of a text; NULL when there are none (Oracle has no empty text).
CREATE FUNCTION koval.so_numero(p_texto text) RETURNS text
LANGUAGE sql IMMUTABLE
AS $$ SELECT NULLIF(pg_catalog.regexp_replace(p_texto, '[^0-9]', '', 'g'), '') $$;

-- "000.000.000-00" from the digits of the text (zeros on the left when shorter); a text with
-- no digits or more than 11 comes back unchanged.
CREATE FUNCTION koval.formata_cpf(p_texto text) RETURNS text
LANGUAGE plpgsql IMMUTABLE
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    d text := koval.so_numero(p_texto);
BEGIN
    IF d IS NULL OR length(d) > 11 THEN
        RETURN p_texto;
    END IF;
    d := lpad(d, 11, '0');
    RETURN substr(d, 1, 3) || '.' || substr(d, 4, 3) || '.' || substr(d, 7, 3) || '-' || substr(d, 10, 2);
END
$$;

-- "00.000.000/0000-00"; letters of an alphanumeric CNPJ are kept (upper case). A numeric text
-- shorter than 14 digits gets zeros on the left; anything else comes back unchanged.
CREATE FUNCTION koval.formata_cnpj(p_texto text) RETURNS text
LANGUAGE plpgsql IMMUTABLE
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    d text := upper(regexp_replace(COALESCE(p_texto, ''), '[^0-9A-Za-z]', '', 'g'));
BEGIN
    IF d = '' OR length(d) > 14 THEN
        RETURN p_texto;
    END IF;
    IF d ~ '^[0-9]+$' THEN
        d := lpad(d, 14, '0');
    ELSIF length(d) < 14 THEN
        RETURN p_texto;
    END IF;
    RETURN substr(d, 1, 2) || '.' || substr(d, 3, 3) || '.' || substr(d, 6, 3) || '/'
        || substr(d, 9, 4) || '-' || substr(d, 13, 2);
END
$$;

-- PKG_ERRO.MENSAGEM_ERRO: the user's message for a raw error text (table above); the raw
-- text itself when no pattern matches. Never fails: a broken pattern is skipped.
CREATE FUNCTION koval.pkg_erro__mensagem_erro(p_texto text) RETURNS text
LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    rec record;
    grupos text[];
    msg text;
BEGIN
    IF p_texto IS NULL OR p_texto = '' THEN
        RETURN p_texto;
    END IF;
    FOR rec IN SELECT m.padrao, m.mensagem FROM koval.mensagem_erro m ORDER BY m.ordem, m.id LOOP
        BEGIN
            grupos := regexp_match(p_texto, rec.padrao, 'i');
        EXCEPTION WHEN OTHERS THEN
            grupos := NULL;
        END;
        IF grupos IS NOT NULL THEN
            msg := rec.mensagem;
            FOR i IN REVERSE COALESCE(array_length(grupos, 1), 0) .. 1 LOOP
                msg := replace(msg, '\U' || i, upper(COALESCE(grupos[i], '')));
                msg := replace(msg, '\' || i, COALESCE(grupos[i], ''));
            END LOOP;
            RETURN msg;
        END IF;
    END LOOP;
    RETURN p_texto;
END
$$;

-- Oracle's SYS_CONTEXT('USERENV', ...) for the parameters the programs read; NULL for any
-- other namespace or parameter. Lives in public so that it is found unqualified.
-- As an Oracle client names its machine and operating-system user at logon, the host program
-- sets koval.client_host and koval.os_user for its session; without them the connection's
-- own address answers. A connection without a server address (a unix socket) reaches a
-- server on the client's own machine, so its server host is the client's. The parameters the
-- register's queries concatenate never answer NULL, which would empty the whole text.
CREATE FUNCTION public.sys_context(namespace text, parameter text) RETURNS text
LANGUAGE sql STABLE
SET search_path = pg_catalog, pg_temp
AS $$
WITH cliente AS (
    SELECT COALESCE(NULLIF(current_setting('koval.client_host', true), ''),
                    host(inet_client_addr()), 'localhost') AS host
)
SELECT CASE WHEN upper(namespace) <> 'USERENV' THEN NULL
       ELSE CASE upper(parameter)
            WHEN 'DB_NAME'        THEN current_database()::text
            WHEN 'INSTANCE_NAME'  THEN current_database()::text
            WHEN 'SESSION_USER'   THEN SESSION_USER::text
            WHEN 'CURRENT_USER'   THEN CURRENT_USER::text
            WHEN 'CURRENT_SCHEMA' THEN upper(current_schema()::text)
            WHEN 'OS_USER'        THEN COALESCE(NULLIF(current_setting('koval.os_user', true), ''), 'unknown')
            WHEN 'HOST'           THEN cliente.host
            WHEN 'TERMINAL'       THEN cliente.host
            WHEN 'SERVER_HOST'    THEN COALESCE(host(inet_server_addr()), cliente.host)
            WHEN 'IP_ADDRESS'     THEN host(inet_client_addr())
            WHEN 'SESSIONID'      THEN pg_backend_pid()::text
            WHEN 'LANGUAGE'       THEN 'BRAZILIAN PORTUGUESE_BRAZIL.'
                                       || replace(current_setting('server_encoding'), 'UTF8', 'AL32UTF8')
            END
       END
  FROM cliente
$$;
