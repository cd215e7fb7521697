-- Adds large volumes to a KOVAL database, for benchmarks:
--   scripts/pg-local psql -d NAME -v entidades=200000 -v propriedades=100000 -f db/bench/volume.sql
-- (the defaults are those two numbers). It adds `entidades` ranchers (entity, rancher role and
-- rancher row) and `propriedades` rural properties spread over them at random, each property
-- with a distance to one unit (every fourth to two) and a block history for every fifth
-- (blocked, or blocked and released again). Keys and codes follow the existing ones, so it runs
-- on a demo database or an empty one, and may run again; the sequences move past the new keys.
-- Documents of the generated rows are plausible but not valid (CPF/CNPJ check digits).
-- One transaction; the same numbers give the same data (fixed seed). The rows are consistent by
-- construction, so the load skips the foreign-key checks (it runs as the superuser) and builds
-- the secondary indexes of the tables it fills once, after the rows are in: a million
-- properties take minutes, where checking and indexing row by row took several times longer.
\set ON_ERROR_STOP on
\if :{?entidades}
\else
\set entidades 200000
\endif
\if :{?propriedades}
\else
\set propriedades 100000
\endif

BEGIN;
SET LOCAL search_path = pg_catalog, public;
SET LOCAL client_min_messages = warning;
SET LOCAL session_replication_role = replica;
SET LOCAL maintenance_work_mem = '512MB';
SELECT setseed(0.4242) \g /dev/null

-- The secondary indexes of the filled tables (not those of keys and unique constraints) are
-- dropped now and made again at the end, from their own definitions.
CREATE TEMP TABLE vol_index ON COMMIT DROP AS
SELECT i.indexrelid::regclass::text AS name, pg_get_indexdef(i.indexrelid) AS definition
  FROM pg_index i
 WHERE i.indrelid IN ('koval_ven.entidade'::regclass, 'koval_ven.relacionamento_entidade'::regclass,
                      'koval_pec.pecuarista'::regclass, 'koval_pec.propriedade_rural'::regclass,
                      'koval_pec.propriedade_rural_distancia'::regclass,
                      'koval_pec.historico_bloqueio_propriedade'::regclass)
   AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = i.indexrelid);
SELECT 'DROP INDEX ' || name FROM vol_index \gexec

-- A database without demo data still gets units to measure distances to.
INSERT INTO koval_fis.empresa (codigo_empresa, razao_social)
SELECT n, 'UNIDADE ' || n FROM generate_series(1, 3) n
ON CONFLICT (codigo_empresa) DO NOTHING;

SELECT COALESCE((SELECT max(id_entidade) FROM koval_ven.entidade), 0) AS e0,
       COALESCE((SELECT max(codigo_entidade) FROM koval_ven.entidade), 0) AS c0,
       COALESCE((SELECT max(id_propriedade_rural) FROM koval_pec.propriedade_rural), 0) AS p0,
       COALESCE((SELECT max(id_propriedade_rural_distancia) FROM koval_pec.propriedade_rural_distancia), 0) AS d0,
       COALESCE((SELECT max(sequencial_historico_bloqueio) FROM koval_pec.historico_bloqueio_propriedade), 0) AS h0,
       (SELECT id_tipo_entidade FROM koval_ven.tipo_entidade WHERE codigo_tipo_entidade = 5) AS papel,
       (SELECT count(*) FROM koval_fis.empresa) AS nempresas
\gset

CREATE TEMP TABLE vol_nome ON COMMIT DROP AS
SELECT ARRAY['JOSÉ', 'MARIA', 'ANTÔNIO', 'JOÃO', 'FRANCISCO', 'ANA', 'LUIZ', 'PAULO', 'CARLOS',
             'MANOEL', 'PEDRO', 'FRANCISCA', 'MARCOS', 'RAIMUNDO', 'SEBASTIÃO', 'ANTÔNIA', 'JORGE',
             'MÁRCIA', 'GERALDO', 'ADRIANA', 'LUCAS', 'RAFAEL', 'SANDRA', 'CLÁUDIO'] AS prenome,
       ARRAY['SILVA', 'SANTOS', 'OLIVEIRA', 'SOUZA', 'RODRIGUES', 'FERREIRA', 'ALVES', 'PEREIRA',
             'LIMA', 'GOMES', 'COSTA', 'RIBEIRO', 'MARTINS', 'CARVALHO', 'ALMEIDA', 'LOPES',
             'SOARES', 'FERNANDES', 'VIEIRA', 'BARBOSA', 'ROCHA', 'DIAS', 'NASCIMENTO', 'ANDRADE',
             'MOREIRA', 'NUNES', 'MARQUES', 'MACHADO', 'MENDES', 'FREITAS'] AS sobrenome,
       ARRAY['BOA VISTA', 'SANTA LUZIA', 'SÃO JOSÉ', 'BOA ESPERANÇA', 'SANTA RITA', 'PRIMAVERA',
             'TRÊS IRMÃOS', 'ÁGUA LIMPA', 'CACHOEIRA', 'SANTA FÉ', 'BELA VISTA', 'SÃO JORGE',
             'PONTE ALTA', 'ESTRELA', 'RIO VERDE', 'ALVORADA', 'BOM JARDIM', 'SERRA AZUL',
             'CAMPO ALEGRE', 'NOVA ALIANÇA'] AS fazenda,
       ARRAY(SELECT cep FROM koval_fin.cep ORDER BY cep) AS ceps;

INSERT INTO koval_ven.entidade (id_entidade, codigo_entidade, nome, tipo_entidade, cpf_cnpj, ativa)
SELECT :e0 + g,
       :c0 + g,
       CASE WHEN g % 10 = 0
            THEN 'AGROPECUÁRIA ' || n.sobrenome[1 + (g * 7) % 30] || ' ' || g || ' LTDA'
            ELSE n.prenome[1 + g % 24] || ' ' || n.sobrenome[1 + (g / 24) % 30] || ' '
                 || n.sobrenome[1 + (g * 13) % 30] END,
       CASE WHEN g % 10 = 0 THEN 'J' ELSE 'F' END,
       CASE WHEN g % 10 = 0
            THEN to_char(10000000 + g, 'FM00"."000"."000') || '/0001-' || lpad((g % 97)::text, 2, '0')
            ELSE to_char(100000000 + g, 'FM000"."000"."000') || '-' || lpad((g % 89)::text, 2, '0') END,
       CASE WHEN g % 50 = 0 THEN 0 ELSE 1 END
  FROM generate_series(1, :entidades) g, vol_nome n;

INSERT INTO koval_ven.relacionamento_entidade (id_entidade, id_tipo_entidade)
SELECT :e0 + g, :papel FROM generate_series(1, :entidades) g;

INSERT INTO koval_pec.pecuarista (id_entidade, possui_cnpj, cpf_cnpj)
SELECT e.id_entidade, CASE WHEN e.tipo_entidade = 'J' THEN 1 ELSE 0 END, e.cpf_cnpj
  FROM koval_ven.entidade e
 WHERE e.id_entidade > :e0;

INSERT INTO koval_pec.propriedade_rural
       (id_propriedade_rural, id_entidade, inscricao_produtor, descricao, cep, endereco, numero,
        bairro, telefone, aliquota_funrural, habilitado_ue, area_propriedade, tipo_estabelecimento,
        latitude, longitude, classificacao_produtor, curral_apartacao, embarcadouro, balanca,
        brete_contentacao, pecuaria_cria, pecuaria_recria, pecuaria_engorda, pecuaria_leite,
        criacao_alimentacao, tipos_rocada, destino_animal_morto, numero_car)
SELECT :p0 + g,
       :e0 + 1 + floor(random() * :entidades)::bigint,
       CASE WHEN g % 17 = 0 THEN 'ISENTO' ELSE (150000000 + g)::text END,
       CASE WHEN g % 9 = 0 THEN 'SÍTIO ' ELSE 'FAZENDA ' END || n.fazenda[1 + g % 20] || ' ' || g,
       CASE WHEN cardinality(n.ceps) = 0 OR g % 23 = 0 THEN NULL
            ELSE n.ceps[1 + floor(random() * cardinality(n.ceps))::int] END,
       'ESTRADA VICINAL, LOTE ' || g,
       (g % 900)::text,
       'ZONA RURAL',
       '(66) 3' || lpad((g % 1000)::text, 3, '0') || '-' || lpad((g % 10000)::text, 4, '0'),
       (ARRAY[1.5, 1.2, 2.05])[1 + g % 3],
       CASE WHEN g % 5 = 0 THEN 1 ELSE 0 END,
       round((100 + random() * 20000)::numeric, 3),
       CASE WHEN g % 20 = 0 THEN 'O' ELSE 'C' END,
       to_char(-5 - random() * 18, 'FM990.000000'),
       to_char(-47 - random() * 10, 'FM990.000000'),
       (ARRAY['Proprietário', 'Arrendatário', 'Condomínio', 'Posseiro'])[1 + g % 4],
       g % 2, (g / 2) % 2, (g / 4) % 2, (g / 8) % 2, 1, g % 2, 1, CASE WHEN g % 11 = 0 THEN 1 ELSE 0 END,
       (ARRAY['I', 'S', 'E'])[1 + g % 3],
       (ARRAY['M', 'E', 'H', 'O'])[1 + g % 4],
       (ARRAY['C', 'E'])[1 + g % 2],
       'MT-5107602-' || upper(md5(g::text))
  FROM generate_series(1, :propriedades) g, vol_nome n;

INSERT INTO koval_pec.propriedade_rural_distancia
       (id_propriedade_rural_distancia, id_propriedade_rural, codigo_empresa, distancia_asfalto, distancia_terra)
SELECT :d0 + row_number() OVER (ORDER BY d.p, d.u), d.p, d.u,
       round((10 + random() * 600)::numeric, 2), round((random() * 60)::numeric, 2)
  FROM (SELECT :p0 + g AS p, e.codigo_empresa AS u
          FROM generate_series(1, :propriedades) g
          JOIN (SELECT codigo_empresa, row_number() OVER (ORDER BY codigo_empresa) - 1 AS k
                  FROM koval_fis.empresa) e
            ON e.k = g % :nempresas OR (g % 4 = 0 AND e.k = (g + 1) % :nempresas)) d;

INSERT INTO koval_pec.historico_bloqueio_propriedade
       (sequencial_historico_bloqueio, id_propriedade_rural, data, tipo, motivo, usuario)
SELECT :h0 + row_number() OVER (ORDER BY h.p, h.data), h.p, h.data, h.tipo, h.motivo, 'KOVAL'
  FROM (SELECT :p0 + g AS p, TIMESTAMP '2023-01-01' + (g % 700) * INTERVAL '1 day' AS data,
               'B' AS tipo, 'Bloqueio gerado para testes de volume.' AS motivo
          FROM generate_series(5, :propriedades, 5) g
        UNION ALL
        SELECT :p0 + g, TIMESTAMP '2023-01-01' + (g % 700 + 15) * INTERVAL '1 day',
               'D', 'Desbloqueio gerado para testes de volume.'
          FROM generate_series(10, :propriedades, 10) g) h;

SELECT setval('koval_ven.sq_entidade', (SELECT max(id_entidade) FROM koval_ven.entidade)),
       setval('koval_pec.sq_propriedade_rural', (SELECT max(id_propriedade_rural) FROM koval_pec.propriedade_rural)),
       setval('koval_pec.sq_propriedade_rural_distancia',
              (SELECT max(id_propriedade_rural_distancia) FROM koval_pec.propriedade_rural_distancia)),
       setval('koval_pec.sq_hist_bloqueio_propriedade',
              (SELECT max(sequencial_historico_bloqueio) FROM koval_pec.historico_bloqueio_propriedade))
\g /dev/null

SELECT definition FROM vol_index \gexec

COMMIT;

ANALYZE koval_ven.entidade, koval_ven.relacionamento_entidade, koval_pec.pecuarista,
        koval_pec.propriedade_rural, koval_pec.propriedade_rural_distancia,
        koval_pec.historico_bloqueio_propriedade;
